#include "LoadedLibraries.h"
#include "QtPrinters.h"

#include "HeifCodec.h"
#include "HeifLibrary.h"
#include "ImageFileManager.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>

// libheif (and the codecs it brings) is loaded by the first picture that needs it, not with the
// program; pictures of other formats never load it.
TEST(HeifLibrary, LoadsAtTheFirstHeifPictureOnly)
{
    ASSERT_FALSE(isLibraryLoaded("libheif.so")) << "libheif came with the program";

    QTemporaryDir dir;
    QImage picture(96, 64, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(png));
    EXPECT_EQ(ImageFileManager::pixelSize(png), QSizeF(96, 64));
    EXPECT_EQ(ImageFileManager::readImage(png).size(), QSize(96, 64));
    EXPECT_FALSE(isLibraryLoaded("libheif.so"));

    // Nor does reading a HEIF file's size or picture: only a decoder process parses a file.
    const QString avif = qEnvironmentVariable("ORVANE_SOURCE_DIR") + u"/fuzz/seeds/heif_header/green.avif";
    EXPECT_TRUE(ImageFileManager::pixelSize(avif).has_value());
    EXPECT_FALSE(ImageFileManager::readImage(avif, QSize(16, 16)).isNull());
    EXPECT_FALSE(isLibraryLoaded("libheif.so"));

    const QByteArray heif = HeifCodec::encode(picture, ImageFileManager::heifQuality);
    ASSERT_FALSE(heif.isEmpty());
    EXPECT_TRUE(isLibraryLoaded("libheif.so"));
    ASSERT_NE(HeifLibrary::api(), nullptr);
    EXPECT_EQ(HeifCodec::sizeOfData(heif), QSize(96, 64));
    EXPECT_EQ(HeifCodec::decode(heif).size(), QSize(96, 64));
}

// Writing a HEIF picture keeps nothing once it is written: the set of a photo writes one for
// every screen that wants a notch-free variant, again and again in a long session.
TEST(HeifLibrary, EncodingKeepsNothingPerPicture)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    const auto inUse = [] {
        const struct mallinfo2 now = mallinfo2();
        return qint64(now.uordblks + now.hblkhd);
    };
    for (int i = 0; i < 2; ++i) // the codec's tables, made once
        ASSERT_FALSE(HeifCodec::encode(picture, ImageFileManager::heifQuality).isEmpty());
    const qint64 before = inUse();
    constexpr int pictures = 8;
    for (int i = 0; i < pictures; ++i)
        ASSERT_FALSE(HeifCodec::encode(picture, ImageFileManager::heifQuality).isEmpty());
    EXPECT_LT(inUse() - before, 64 * 1024) << "kept per picture: " << (inUse() - before) / pictures << " bytes";
}
