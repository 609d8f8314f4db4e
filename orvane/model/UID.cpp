/*
 * Turns a serial number, or when there is none a fresh random UUID, into an MD5 hex identifier.
 * Without a serial, each call gives a different identifier.
 */
#include "UID.h"

#include "HardwareInfo.h"

#include <QCryptographicHash>
#include <QUuid>

std::optional<QString> UID::platformSerialNumber()
{
    return platformSerialNumber(HardwareInfo());
}

std::optional<QString> UID::platformSerialNumber(const HardwareInfo &hardware)
{
    return hardware.serialNumber();
}

QString UID::md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString UID::makeDeviceIdentifier(const std::optional<QString> &serial)
{
    const QString source = serial ? *serial : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return md5Hex(source);
}
