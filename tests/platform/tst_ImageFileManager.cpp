/*
 * Checks how ImageFileManager writes, reads, sizes and thumbnails pictures, with HEIF as its own
 * output format. Test pictures come from blocks, whose four coloured quadrants are probed back
 * with near at a tolerance of 16 per channel. head reads a file's first bytes so that its
 * container can be checked. Several cases store a JPEG under a .heic name to show that formats are
 * found from content, not from the name. HeifFileBuilder assembles a HEIF file by hand so that a
 * rotation property can be tested.
 */
#include "QtPrinters.h"

#include "HeifCodec.h"
#include "HeifFileBuilder.h"
#include "ImageFileManager.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Four colour blocks, so that a decoded picture can be checked where it counts.
QImage blocks(int w, int h)
{
    // w - w / 2 and h - h / 2 let the right and lower blocks reach the edge on odd sizes such as
    // 321.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 30, 30));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 40));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(30, 40, 210));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(240, 240, 240));
    return image;
}

// An unreadable file gives an empty array, which the format checks then reject.
QByteArray head(const QString &path, int bytes = 64)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

bool near(QRgb a, QColor b, int tolerance = 16)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}
} // namespace

TEST(ImageFileManager, HeifRoundTripKeepsSizeAndColours)
{
    QTemporaryDir dir;
    // At 321 × 200 the splits fall at x 160 and y 100, so the probes at x 40 and 280 and at y 40
    // and 160 each sit well inside one block.
    const QImage source = blocks(321, 200); // odd sizes too
    ASSERT_FALSE(source.colorSpace().isValid()); // no colour space: taken as sRGB
    // The encoder's own pool, none at all (the calling thread), and a small pool.
    for (const int threads : {HeifCodec::allThreads, 1, 3}) {
        SCOPED_TRACE(threads);
        // Each thread count writes its own file, so a failure points to its case.
        const QString path = dir.filePath(QStringLiteral("p%1.heic").arg(threads));
        const Result<void> written = ImageFileManager::writeHEIF(source, path, ImageFileManager::heifQuality, threads);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();

        // An ISO base media file: an "ftyp" box first, naming a HEIF brand.
        const QByteArray bytes = head(path);
        // An ISO base media box starts with a 4-byte size, so bytes 4 to 7 hold the box type and
        // bytes 8 to 11 the major brand.
        EXPECT_EQ(bytes.mid(4, 4), "ftyp");
        EXPECT_TRUE(QByteArrayList({"heic", "heix", "mif1"}).contains(bytes.mid(8, 4))) << bytes.mid(8, 4).toStdString();
        EXPECT_TRUE(HeifCodec::isHeif(bytes));

        const QImage back = ImageFileManager::readImage(path);
        ASSERT_EQ(back.size(), source.size());
        EXPECT_TRUE(near(back.pixel(40, 40), QColor(220, 30, 30)));
        EXPECT_TRUE(near(back.pixel(280, 40), QColor(30, 200, 40)));
        EXPECT_TRUE(near(back.pixel(40, 160), QColor(30, 40, 210)));
        EXPECT_TRUE(near(back.pixel(280, 160), QColor(240, 240, 240)));
        // The size read from the header must agree with the decoded size.
        EXPECT_EQ(ImageFileManager::pixelSize(path), QSizeF(321, 200));
    }
}

TEST(ImageFileManager, WritesReplaceAtomicallyAndNeverIntoAMissingFolder)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone/p.heic"));
    // Writing into a folder that does not exist fails and does not create the folder.
    EXPECT_FALSE(ImageFileManager::writeHEIF(blocks(64, 64), missing));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone"))));

    const QString path = dir.filePath(QStringLiteral("p.heic"));
    ASSERT_TRUE(ImageFileManager::writeHEIF(blocks(64, 64), path));
    // A second write to the same path replaces the first; the new size of 128 × 32 proves it.
    ASSERT_TRUE(ImageFileManager::writeHEIF(blocks(128, 32), path));
    EXPECT_EQ(ImageFileManager::pixelSize(path), QSizeF(128, 32));
    // Hidden files are listed too, to show that no temporary file is left beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.heic")}); // no leftovers
    // A null image is refused and leaves no file behind.
    EXPECT_FALSE(ImageFileManager::writeHEIF(QImage(), dir.filePath(QStringLiteral("null.heic"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("null.heic"))));
}

TEST(ImageFileManager, ThumbnailFitsItsBoxAndKeepsTheAspectRatio)
{
    QTemporaryDir dir;
    // A null format writes HEIF through ImageFileManager; any other format goes through
    // QImage::save.
    const auto save = [&](const QString &name, const QImage &image, const char *format) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(format ? image.save(path, format) : ImageFileManager::writeHEIF(image, path).ok()) << name.toStdString();
        return path;
    };
    const struct { QString source; QSize size; } cases[] = {
        {save(QStringLiteral("wide.jpg"), blocks(1200, 800), "JPEG"), QSize(1200, 800)},
        {save(QStringLiteral("tall.png"), blocks(400, 1000), "PNG"), QSize(400, 1000)},
        {save(QStringLiteral("photo.webp"), blocks(1600, 900), "WEBP"), QSize(1600, 900)},
        {save(QStringLiteral("download.heic"), blocks(900, 600), nullptr), QSize(900, 600)},
        {save(QStringLiteral("jpeg-named.heic"), blocks(1120, 748), "JPEG"), QSize(1120, 748)}, // the name does not count
        {save(QStringLiteral("small.png"), blocks(100, 50), "PNG"), QSize(100, 50)},
    };
    // The box is the 280 × 187 point size times the scale of 2.0 passed to makeThumbnail.
    const QSize box(560, 374); // 280 × 187 points at scale 2
    for (const auto &c : cases) {
        const QString to = c.source + u".thumb.heic";
        const Result<void> made = ImageFileManager::makeThumbnail(c.source, to, QSizeF(280, 187), 2.0);
        ASSERT_TRUE(made.ok()) << c.source.toStdString() << ": " << made.error().toStdString();
        EXPECT_TRUE(HeifCodec::isHeif(head(to))) << c.source.toStdString();
        const QSize got = ImageFileManager::pixelSize(to).value_or(QSizeF()).toSize();
        // Only the 100 × 50 picture fits inside the box, so only it must keep its size.
        const bool small = c.size.width() <= box.width() && c.size.height() <= box.height();
        // Fits the box, fills it on one side (a small picture is not enlarged), same shape.
        EXPECT_TRUE(got.width() <= box.width() && got.height() <= box.height()) << c.source.toStdString();
        // Larger pictures must touch the box on at least one side. The shape check below compares
        // cross products: if 1200 × 800 became 560 × 373, then |560·800 − 373·1200| = 400, which
        // is under the limit of 1200, because one pixel of rounding in height moves the product by
        // the source width.
        EXPECT_TRUE(small ? got == c.size : (got.width() == box.width() || got.height() == box.height()))
            << c.source.toStdString() << " " << got.width() << "x" << got.height();
        // Same shape within a pixel of rounding.
        EXPECT_LE(qAbs(qint64(got.width()) * c.size.height() - qint64(got.height()) * c.size.width()),
                  qMax(c.size.width(), c.size.height()))
            << c.source.toStdString();
    }

    const QString to = dir.filePath(QStringLiteral("none.thumb.heic"));
    // A missing source fails with a message and writes no thumbnail.
    const Result<void> absent = ImageFileManager::makeThumbnail(dir.filePath(QStringLiteral("absent.jpg")), to, QSizeF(280, 187), 2.0);
    EXPECT_FALSE(absent.ok());
    EXPECT_FALSE(absent.error().isEmpty());
    EXPECT_FALSE(QFile::exists(to));
}

// A HEIF picture the file says to turn comes back upright, fitted by its upright size (its
// decoder fits it, not this process).
TEST(ImageFileManager, TurnedHeifPicturesAreFittedUpright)
{
    // A 128 × 64 picture is coded, then wrapped by hand into a file whose primary item carries an
    // irot property.
    const HeifFileBuilder::Coded coded = HeifFileBuilder::encoded(QSize(128, 64));
    ASSERT_EQ(coded.size, QSize(128, 64));
    HeifFileBuilder b;
    b.setPrimary(b.addCoded(coded, coded.size, {HeifFileBuilder::box("irot", QByteArray(1, '\x01'))}));
    QByteArray bytes = b.build();
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    // Because of the irot property, both the header size and the decoded size come out turned, at
    // 64 × 128.
    EXPECT_EQ(HeifCodec::sizeOfData(bytes), QSize(64, 128));
    EXPECT_EQ(ImageFileManager::readImage(&device).size(), QSize(64, 128));
    // The first read consumed the buffer; rewinding lets the same device be read again.
    device.seek(0);
    // Fitting the upright 64 × 128 into 40 × 40 scales it by 40 / 128 = 0.3125, which gives 20 ×
    // 40.
    EXPECT_EQ(ImageFileManager::readImage(&device, QSize(40, 40)).size(), QSize(20, 40));
}

TEST(ImageFileManager, PixelSizeIsReadFromTheHeaderOfPicturesOnly)
{
    QTemporaryDir dir;
    blocks(600, 400).save(dir.filePath(QStringLiteral("a.jpg")), "JPEG");
    blocks(30, 70).save(dir.filePath(QStringLiteral("b.png")), "PNG");
    blocks(120, 90).save(dir.filePath(QStringLiteral("c.webp")), "WEBP");
    // A JPEG under a .heic name must still be sized as a JPEG, at 50 × 20.
    blocks(50, 20).save(dir.filePath(QStringLiteral("jpeg.heic")), "JPEG");
    ImageFileManager::writeHEIF(blocks(90, 60), dir.filePath(QStringLiteral("d.heic")));
    QFile text(dir.filePath(QStringLiteral("notes.jpg")));
    text.open(QIODevice::WriteOnly);
    text.write("hello, not a picture\n");
    text.close();
    // A folder with a picture's name, a text file named .jpg and a missing path must all give
    // nullopt.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.png")));

    const struct { const char *name; std::optional<QSizeF> size; } cases[] = {
        {"a.jpg", QSizeF(600, 400)}, {"b.png", QSizeF(30, 70)}, {"c.webp", QSizeF(120, 90)},
        {"jpeg.heic", QSizeF(50, 20)}, {"d.heic", QSizeF(90, 60)}, {"notes.jpg", std::nullopt},
        {"missing.jpg", std::nullopt}, {"folder.png", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageFileManager::pixelSize(dir.filePath(QString::fromUtf8(c.name))), c.size) << c.name;
}

// The desktop and the notch variants decode a picture at about the size that covers the screen:
// never the whole picture for a smaller screen, never enlarged for a larger one.
TEST(ImageFileManager, ReadingToCoverAScreenDecodesNoMoreThanNeeded)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("p.jpg"));
    ASSERT_TRUE(blocks(1600, 1000).save(jpeg, "JPG", 95));
    // Each expected size covers the screen at the source's shape. For 200 × 320 the height needs a
    // scale of 320 / 1000 = 0.32, which gives 512 × 320. A cover larger than the picture, or an
    // empty one, gives the full 1600 × 1000.
    const struct
    {
        QSize cover;
        QSize decoded;
    } cases[] = {
        {{320, 200}, {320, 200}},
        {{200, 320}, {512, 320}}, // a portrait screen: still covered
        {{4000, 3000}, {1600, 1000}},
        {{}, {1600, 1000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cover.width() << "x" << c.cover.height());
        const QImage image = ImageFileManager::readImageCovering(jpeg, c.cover);
        EXPECT_EQ(image.size(), c.decoded);
        ASSERT_FALSE(image.isNull());
        // The point a quarter of the way in lies in the red top-left block at every one of these
        // sizes.
        EXPECT_TRUE(near(image.pixel(image.width() / 4, image.height() / 4), QColor(220, 30, 30)));
    }
}
