/*
 * Holds the device token in memory and keeps one persistent copy of it, either in the settings
 * file through the given accessors or in the keyring reached through SecretStore. The constructor
 * seeds the token from the file. load() asks the keyring once: its answer moves the store to the
 * keyring, where it adopts the keyring's token or moves the file's token there, or else falls back
 * to the file. setToken bumps a generation counter so that a keyring answer arriving after a newer
 * token does not overwrite it. Keyring writes are serialised through m_writing and m_written, and
 * each successful write calls writeToKeyring again to catch up with the newest token.
 */
#include "DeviceTokenStore.h"

#include "Logging.h"
#include "SecretStore.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

namespace {
const QString tokenKey = QStringLiteral("device.token");
}

DeviceTokenStore::DeviceTokenStore(FileAccess file, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_token(m_file.read())
{
}

bool DeviceTokenStore::setToken(const QString &token)
{
    // Nullness is compared as well because QString counts a null and an empty string as equal,
    // while here a null token means removal and an empty one is a stored value.
    if (token == m_token && token.isNull() == m_token.isNull())
        return false;
    m_token = token;
    ++m_generation;
    // Unknown goes the keyring way too: the token is sent to the keyring, and a failed write falls
    // back to the file.
    if (m_place == Place::File)
        m_file.write(m_token);
    else
        writeToKeyring();
    emit tokenChanged();
    return true;
}

void DeviceTokenStore::load(int waitMs)
{
    if (isLoaded() || m_loading)
        return;
    m_loading = true;
    const int generation = m_generation;
    SecretStore::shared()->read(tokenKey, this, [this, generation](const SecretStore::ReadResult &r) {
        m_loading = false;
        // The guard emits loaded() on every path out of the callback, the early returns included.
        const auto announce = qScopeGuard([this] { emit loaded(); });
        if (r.status == SecretStore::Status::Unavailable) {
            qCDebug(lcModel) << "No keyring answered; the device token stays in the settings file";
            fallBackToFile();
            return;
        }
        m_place = Place::Keyring;
        if (r.status == SecretStore::Status::Found)
            m_written = r.value;
        else
            m_written = QString();
        // The place and m_written are recorded before this check, so that a later writeToKeyring
        // knows what the keyring holds even when this answer is stale.
        if (generation != m_generation)
            return; // a newer token was stored meanwhile and is on its way to the keyring
        if (r.status == SecretStore::Status::Found)
            adoptLoaded(r.value);
        else
            writeToKeyring(); // moves a token of the settings file into the keyring
    });
    // When the answer came during read() itself, m_loading is already false and there is nothing
    // to wait for.
    if (!m_loading || waitMs <= 0)
        return;
    QEventLoop loop;
    connect(this, &DeviceTokenStore::loaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    // The nested loop runs until loaded() or the timeout, whichever comes first.
    loop.exec();
    if (m_loading)
        qCDebug(lcModel) << "The keyring has not answered yet; the device token follows when it does";
}

void DeviceTokenStore::adoptLoaded(const QString &token)
{
    if (!m_file.read().isNull())
        m_file.write(QString()); // the keyring holds it now
    if (token != m_token) {
        m_token = token;
        emit tokenChanged();
    }
}

void DeviceTokenStore::writeToKeyring()
{
    if (m_writing)
        return; // the running write looks at m_token again when it ends
    // The keyring already holds exactly this token, so no write is needed and only a leftover file
    // copy is cleared.
    if (m_written && *m_written == m_token && m_written->isNull() == m_token.isNull()) {
        if (!m_file.read().isNull())
            m_file.write(QString());
        return;
    }
    m_writing = true;
    // The value is captured so that `done` records what was actually written, not a later m_token.
    const QString value = m_token;
    auto done = [this, value](bool ok, const QString &) {
        m_writing = false;
        if (!ok) {
            qCDebug(lcModel) << "The keyring did not take the device token; it stays in the settings file";
            fallBackToFile();
            return;
        }
        m_place = Place::Keyring;
        m_written = value;
        writeToKeyring(); // a newer token, or the settings file's copy to drop
    };
    if (value.isNull())
        SecretStore::shared()->remove(tokenKey, this, done);
    else
        SecretStore::shared()->write(tokenKey, value, this, done);
}

void DeviceTokenStore::fallBackToFile()
{
    m_place = Place::File;
    const QString stored = m_file.read();
    // The file is rewritten only when its copy differs, with null and empty counted as different.
    if (stored != m_token || stored.isNull() != m_token.isNull())
        m_file.write(m_token);
}
