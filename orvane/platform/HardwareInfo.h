#pragma once

#include <QString>
#include <optional>

// What the firmware tells about the machine: its serial number and model name, read from sysfs.
// The paths are members so that tests can point them at files of their own.
class HardwareInfo
{
public:
    QString serialPath = QStringLiteral("/sys/class/dmi/id/product_serial");
    QString productNamePath = QStringLiteral("/sys/class/dmi/id/product_name");
    QString deviceTreeModelPath = QStringLiteral("/proc/device-tree/model");

    // The machine's serial number, trimmed; none when it cannot be read (the file is usually
    // readable by root only) or when it is empty or a vendor's placeholder, which many machines
    // share and which would therefore not tell one device from another.
    std::optional<QString> serialNumber() const;

    // The hardware model ("ThinkPad X1 Carbon Gen 9", "Raspberry Pi 4 Model B Rev 1.4"), or an
    // empty text when neither source gives one.
    QString model() const;

    static bool isPlaceholderSerial(const QString &trimmedSerial);
};
