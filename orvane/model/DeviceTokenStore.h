#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Keeps the device token: in the keyring (SecretStore::shared()) when one answers, otherwise in
// the settings file, whose accessors it is given. The token is held in memory so that every
// request reads it at once; keyring writes run in the background, one at a time, the newest
// value last. The token is never logged.
class DeviceTokenStore : public QObject
{
    Q_OBJECT
public:
    struct FileAccess
    {
        std::function<QString()> read;                 // null: nothing stored
        std::function<void(const QString &)> write;     // null removes the key
    };

    DeviceTokenStore(FileAccess file, QObject *parent = nullptr);

    QString token() const { return m_token; }
    // Stores a new token (null removes it); false when it is the token already held.
    bool setToken(const QString &token);

    // Asks the keyring for the token and waits up to `waitMs` for its answer, processing events;
    // a later answer is still taken unless a new token was stored meanwhile.
    void load(int waitMs);
    bool isLoaded() const { return m_place != Place::Unknown; }
    bool isLoading() const { return m_loading; }
    bool usesKeyring() const { return m_place == Place::Keyring; }

signals:
    void tokenChanged();
    void loaded(); // the keyring answered the first read

private:
    enum class Place { Unknown, Keyring, File };

    void adoptLoaded(const QString &token);
    void writeToKeyring();
    void fallBackToFile();

    FileAccess m_file;
    QString m_token;
    Place m_place = Place::Unknown;
    bool m_loading = false;
    int m_generation = 0;                    // counts setToken calls
    bool m_writing = false;
    std::optional<QString> m_written;        // the value the keyring holds, once known
};
