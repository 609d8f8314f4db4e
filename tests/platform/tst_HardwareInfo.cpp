/*
 * Checks how HardwareInfo reads the serial number and model from the file paths it holds as
 * fields. Each case builds a fresh Firmware that points all three paths into its own temporary
 * folder and writes only the files that case needs, so an absent file stands for unreadable
 * firmware.
 */
#include "HardwareInfo.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Firmware
{
    QTemporaryDir dir;
    HardwareInfo info;

    Firmware()
    {
        info.serialPath = dir.filePath(QStringLiteral("product_serial"));
        info.productNamePath = dir.filePath(QStringLiteral("product_name"));
        info.deviceTreeModelPath = dir.filePath(QStringLiteral("model"));
    }
    // The file is closed, and so flushed, when f leaves this scope, before the caller reads it; a
    // failed open ends only this helper, not the test.
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST(HardwareInfo, SerialIsTrimmedAndPlaceholdersCountAsNone)
{
    // "0" counts as none but "00" is kept, so only a whole trimmed value on the list counts as a
    // placeholder.
    const struct { QByteArray file; std::optional<QString> serial; } cases[] = {
        {"PF2ABCDE\n", QStringLiteral("PF2ABCDE")},
        {"  C02XK1ABJGH5 \t\n", QStringLiteral("C02XK1ABJGH5")},
        {"\n", std::nullopt},
        {"", std::nullopt},
        {"To Be Filled By O.E.M.\n", std::nullopt},
        {"To be filled by O.E.M.\n", std::nullopt},
        {"Default string\n", std::nullopt},
        {"0\n", std::nullopt},
        {"None\n", std::nullopt},
        {"System Serial Number\n", std::nullopt},
        {"00\n", QStringLiteral("00")},
    };
    for (const auto &c : cases) {
        Firmware fw;
        fw.write(fw.info.serialPath, c.file);
        EXPECT_EQ(fw.info.serialNumber(), c.serial) << c.file.toStdString();
    }
}

TEST(HardwareInfo, UnreadableSerialIsNone)
{
    Firmware fw; // no file written
    EXPECT_EQ(fw.info.serialNumber(), std::nullopt);
}

TEST(HardwareInfo, ModelFromProductNameElseDeviceTree)
{
    Firmware fw;
    // With neither file present the model is an empty string, not nullopt as for the serial.
    EXPECT_EQ(fw.info.model(), QString());
    // The explicit length keeps the trailing NUL byte in the file; the expected model has none, so
    // the reader must drop it.
    fw.write(fw.info.deviceTreeModelPath, QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31));
    EXPECT_EQ(fw.info.model(), QStringLiteral("Raspberry Pi 4 Model B Rev 1.4"));
    // Once a product name exists, it wins over the device tree model.
    fw.write(fw.info.productNamePath, "20XW0055GE\n");
    EXPECT_EQ(fw.info.model(), QStringLiteral("20XW0055GE"));
}
