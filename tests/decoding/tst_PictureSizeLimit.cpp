#include "QtPrinters.h"

#include "CraftedPictures.h"
#include "ImageFileManager.h"
#include "NotchImage.h"
#include "PictureComposer.h"
#include "PictureSizeLimit.h"
#include "../platform/PlatformTestUtil.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using CraftedPictures::Format;

namespace {
constexpr Format formats[] = {Format::Heif, Format::Png, Format::Jpeg};

// Restores Qt's reader allocation limit that a test lowers.
struct AllocationLimit
{
    int saved = QImageReader::allocationLimit();
    ~AllocationLimit() { QImageReader::setAllocationLimit(saved); }
};
} // namespace

TEST(PictureSizeLimit, EveryRealPhotoPassesAndHugeDeclarationsDoNot)
{
    const struct
    {
        QSize size;
        bool allowed;
    } cases[] = {
        {{12288, 8192}, true}, {{8192, 12288}, true}, {{16384, 8192}, true}, {{32768, 4096}, true},
        {{6000, 4000}, true},  {{1, 1}, true},        {{16385, 8192}, false}, {{32769, 64}, false},
        {{30000, 30000}, false}, {{65535, 65535}, false}, {{0, 0}, false},   {{-1, 100}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QString why;
        EXPECT_EQ(PictureSizeLimit::allows(c.size, &why), c.allowed);
        EXPECT_EQ(why.isEmpty(), c.allowed);
    }
    // Qt's readers let through what the limit does (its own default would refuse the largest).
    EXPECT_GE(qint64(QImageReader::allocationLimit()) * 1024 * 1024, PictureSizeLimit::maximumPixels * 4);
}

// A small file declaring 30000 × 30000 pixels (3.6 GB decoded) is refused by every decode path
// on the header's word, and nothing is written; the same file declaring its true size decodes.
TEST(PictureSizeLimit, CraftedFilesAreRefusedOnEveryDecodePath)
{
    QTemporaryDir dir;
    const QSize huge(30000, 30000);
    for (const Format format : formats) {
        SCOPED_TRACE(CraftedPictures::name(format));
        const QString honest = CraftedPictures::write(dir.filePath(QStringLiteral("honest.pic")), format, {64, 48});
        const QString path = CraftedPictures::write(dir.filePath(QStringLiteral("huge.pic")), format, huge);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_LT(QFileInfo(path).size(), 64 * 1024);
        ASSERT_FALSE(ImageFileManager::readImage(honest).isNull());
        EXPECT_EQ(ImageFileManager::pixelSize(path), QSizeF(huge));

        for (const QSize &fit : {QSize(), QSize(64, 64)}) {
            QString why;
            EXPECT_TRUE(ImageFileManager::readImage(path, fit, &why).isNull());
            EXPECT_TRUE(why.contains(QStringLiteral("30000 × 30000"))) << why.toStdString();
        }
        QString why;
        EXPECT_TRUE(PictureComposer::load(path, {1920, 1080}, &why).isNull());
        EXPECT_TRUE(why.contains(QStringLiteral("30000 × 30000"))) << why.toStdString();

        const QString thumbnail = dir.filePath(QStringLiteral("thumb.heic"));
        EXPECT_FALSE(ImageFileManager::makeThumbnail(path, thumbnail, {280, 280}, 2.0));
        EXPECT_FALSE(QFileInfo::exists(thumbnail));
        const QString variant = dir.filePath(QStringLiteral("notch.heic"));
        EXPECT_FALSE(NotchImage::write(path, smallBuiltInPanel(), variant).ok());
        EXPECT_FALSE(QFileInfo::exists(variant));

        // Qt's own readers and the HEIF plugin, as the views use them.
        QImageReader reader(path);
        EXPECT_TRUE(reader.read().isNull());
    }
}

// The views' HEIF plugin tells the size from the container and keeps to Qt's allocation limit.
TEST(PictureSizeLimit, TheViewsPluginHonoursTheAllocationLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.heic"));
    QImage picture(600, 600, QImage::Format_RGB32); // 1.4 MiB at 4 bytes a pixel
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(ImageFileManager::writeHEIF(picture, path));

    AllocationLimit restore;
    for (const int limitMiB : {0, 1, PictureSizeLimit::allocationLimitMiB}) {
        SCOPED_TRACE(limitMiB);
        QImageReader::setAllocationLimit(limitMiB);
        QImageReader reader(path);
        EXPECT_EQ(reader.size(), QSize(600, 600));
        EXPECT_EQ(reader.read().isNull(), limitMiB == 1);
    }
}
