/*
 * Reads short firmware text files and trims them, so a serial number can be returned only when it
 * is present and is not a common vendor placeholder. The model comes from the DMI product name, or
 * from the device-tree model when the DMI name is missing or empty.
 */
#include "HardwareInfo.h"

#include <QFile>

namespace {

// Firmware texts end with a line break (sysfs) or a NUL byte (device tree).
std::optional<QString> readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 4096 bytes are read; a longer file is cut off.
    const QByteArray bytes = file.read(4096);
    QString text = QString::fromUtf8(bytes);
    qsizetype begin = 0, end = text.size();
    // Control characters count as blank too, so "Raspberry Pi 4 Model B\0" trims to "Raspberry Pi
    // 4 Model B".
    const auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

bool HardwareInfo::isPlaceholderSerial(const QString &trimmedSerial)
{
    static const QStringList placeholders = {
        QStringLiteral("To Be Filled By O.E.M."), QStringLiteral("Default string"), QStringLiteral("0"),
        QStringLiteral("None"), QStringLiteral("System Serial Number"), QStringLiteral("Not Specified"),
        QStringLiteral("Not Applicable"), QStringLiteral("0123456789"), QStringLiteral("OEM"),
    };
    // An empty serial counts as a placeholder.
    if (trimmedSerial.isEmpty())
        return true;
    for (const QString &p : placeholders) {
        // The whole text must match, ignoring case: "none" matches, "None1" does not.
        if (trimmedSerial.compare(p, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QString> HardwareInfo::serialNumber() const
{
    const std::optional<QString> serial = readTrimmed(serialPath);
    if (!serial || isPlaceholderSerial(*serial))
        return std::nullopt;
    return serial;
}

QString HardwareInfo::model() const
{
    // The DMI name wins; the device tree is read only when the DMI file cannot be opened or trims
    // to nothing.
    for (const QString &path : {productNamePath, deviceTreeModelPath}) {
        const std::optional<QString> name = readTrimmed(path);
        if (name && !name->isEmpty())
            return *name;
    }
    return QString();
}
