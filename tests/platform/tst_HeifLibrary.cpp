#include "QtPrinters.h"

#include "HeifCodec.h"
#include "HeifLibrary.h"
#include "ImageFileManager.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
bool libheifMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libheif.so");
}
} // namespace

// libheif (and the codecs it brings) is loaded by the first picture that needs it, not with the
// program; pictures of other formats never load it.
TEST(HeifLibrary, LoadsAtTheFirstHeifPictureOnly)
{
    ASSERT_FALSE(libheifMapped()) << "libheif came with the program";

    QTemporaryDir dir;
    QImage picture(96, 64, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(png));
    EXPECT_EQ(ImageFileManager::pixelSize(png), QSizeF(96, 64));
    EXPECT_EQ(ImageFileManager::readImage(png).size(), QSize(96, 64));
    EXPECT_FALSE(libheifMapped());

    const QByteArray heif = HeifCodec::encode(picture, ImageFileManager::heifQuality);
    ASSERT_FALSE(heif.isEmpty());
    EXPECT_TRUE(libheifMapped());
    ASSERT_NE(HeifLibrary::api(), nullptr);
    EXPECT_EQ(HeifCodec::sizeOfData(heif), QSize(96, 64));
    EXPECT_EQ(HeifCodec::decode(heif).size(), QSize(96, 64));
}
