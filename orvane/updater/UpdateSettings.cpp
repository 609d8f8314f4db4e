#include "UpdateSettings.h"

#include "AppPaths.h"

#include <QFile>
#include <QSettings>

#include <sodium.h>

UpdateSettings::UpdateSettings(QString settingsFile)
    : m_file(settingsFile.isEmpty() ? AppPaths::settingsFile() : std::move(settingsFile))
{
}

QVariant UpdateSettings::read(const char *key) const
{
    // QSettings objects of one process share the file's data, so this sees every other writer.
    return QSettings(m_file, QSettings::IniFormat).value(QLatin1String(key));
}

void UpdateSettings::write(const char *key, const QVariant &value)
{
    QSettings settings(m_file, QSettings::IniFormat);
    if (value.isValid())
        settings.setValue(QLatin1String(key), value);
    else
        settings.remove(QLatin1String(key));
    settings.sync();
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray UpdateSettings::publicKey() const
{
    const QVariant stored = read(publicKeyKey);
    const QByteArray text = stored.isValid() ? stored.toString().toLatin1() : QByteArrayLiteral(ORVANE_UPDATE_PUBLIC_KEY);
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

void UpdateSettings::setPublicKey(const QByteArray &rawKey)
{
    write(publicKeyKey, rawKey.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(rawKey.toBase64())));
}

bool UpdateSettings::automaticallyChecks() const
{
    return read(automaticallyChecksKey).toBool();
}

void UpdateSettings::setAutomaticallyChecks(bool on)
{
    write(automaticallyChecksKey, on);
}

bool UpdateSettings::automaticallyDownloads() const
{
    return read(automaticallyDownloadsKey).toBool();
}

void UpdateSettings::setAutomaticallyDownloads(bool on)
{
    write(automaticallyDownloadsKey, on);
}

qint64 UpdateSettings::lastCheckAt() const
{
    return read(lastCheckAtKey).toLongLong();
}

void UpdateSettings::setLastCheckAt(qint64 seconds)
{
    write(lastCheckAtKey, seconds);
}
