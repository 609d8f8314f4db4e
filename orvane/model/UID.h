#pragma once

#include <QString>
#include <optional>

class HardwareInfo;

// The identity of this installation as the photo service knows it.
class UID
{
public:
    // The machine's serial number, or none (unreadable, empty or a placeholder).
    static std::optional<QString> platformSerialNumber();
    static std::optional<QString> platformSerialNumber(const HardwareInfo &hardware);

    // 32 lower-case hexadecimal digits of the MD5 digest of the text's UTF-8 bytes.
    static QString md5Hex(const QString &text);

    // A new device identifier: md5Hex of the serial number, or of a random UUID's text (upper
    // case, with hyphens) when there is none.
    static QString makeDeviceIdentifier(const std::optional<QString> &serial);
};
