#pragma once

#include "SecretStore.h"

// Secrets in the session's keyring through QtKeychain (the Secret Service, or KWallet), under the
// application id as the service name. It never falls back to a plain-text file of its own.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral(ORVANE_APP_ID));

    void read(const QString &key, QObject *context, ReadDone done) override;
    void write(const QString &key, const QString &value, QObject *context, WriteDone done) override;
    void remove(const QString &key, QObject *context, WriteDone done) override;

private:
    QString m_service;
};
