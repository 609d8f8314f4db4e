#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Where secrets are kept (the desktop's keyring). Every operation answers asynchronously, on the
// GUI thread, exactly once, unless `context` is gone by then. Secrets never reach the log.
class SecretStore
{
public:
    enum class Status {
        Found,       // the key holds a secret
        NotFound,    // the keyring answered and holds nothing under the key
        Unavailable, // no keyring answered (none runs, locked, refused)
    };
    struct ReadResult
    {
        Status status = Status::Unavailable;
        QString value;
        QString error; // why it is unavailable (never the secret)
    };
    using ReadDone = std::function<void(const ReadResult &)>;
    using WriteDone = std::function<void(bool ok, const QString &error)>;

    virtual ~SecretStore() = default;

    virtual void read(const QString &key, QObject *context, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &value, QObject *context, WriteDone done) = 0;
    // Removing a key that holds nothing succeeds.
    virtual void remove(const QString &key, QObject *context, WriteDone done) = 0;

    // The keyring of the session (QtKeychain over the Secret Service).
    static SecretStore *shared();
};
