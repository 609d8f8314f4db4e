/*
 * Reads and writes the updater's settings through a SettingsFile opened on every access.
 */
#include "UpdateSettings.h"

#include "AppPaths.h"
#include "Appcast.h"

#include <sodium.h>

UpdateSettings::UpdateSettings(QString settingsFile)
    : m_file(settingsFile.isEmpty() ? AppPaths::settingsFile() : std::move(settingsFile))
{
}

QByteArray UpdateSettings::publicKey() const
{
    // Falls back to the build-time key when none is stored.
    const QString text = file().read<QString>(publicKeyKey, QStringLiteral(ORVANE_UPDATE_PUBLIC_KEY));
    // Strict decoding plus the exact 32-byte size check means any malformed text gives an empty
    // key, which UpdateVerifier reports as NoPublicKey.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

void UpdateSettings::setPublicKey(const QByteArray &rawKey)
{
    // An empty key is written as a null value rather than as an encoded empty string.
    file().write(publicKeyKey, rawKey.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(rawKey.toBase64())));
}

void UpdateSettings::raiseBuildFloor(const QString &build)
{
    if (!Appcast::isBuildNumber(build))
        return;
    const QString floor = buildFloor();
    // Example: with floor 120, build 118 leaves it alone and 125 replaces it. A floor that is not
    // a build number is always replaced.
    if (!Appcast::isBuildNumber(floor) || Appcast::compareBuilds(build, floor) > 0)
        file().write(buildFloorKey, build);
}
