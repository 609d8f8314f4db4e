// test-options: timeout=300
#include "QtPrinters.h"

#include "DesktopFileCopies.h"
#include "HeifCodec.h"
#include "HeifDecodeCheck.h"
#include "HeifFileBuilder.h"
#include "HeifLibrary.h"
#include "HostileHeif.h"
#include "ImageFileManager.h"
#include "NotchImage.h"
#include "PictureComposer.h"
#include "PictureSizeLimit.h"
#include "../platform/PlatformTestUtil.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

using B = HeifFileBuilder;

const B::Coded &tile()
{
    static const B::Coded coded = B::encoded({64, 64});
    return coded;
}

// Decoding any of these pictures in full would take at least this much more than the process holds.
constexpr long decodeWouldTakeKiB = 64 * 1024;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Crafted
{
    const char *name;
    QByteArray bytes;
    const char *why; // a part of the reason given
};

// Small files whose real decoded size is not the size they declare, or that a decoder could read
// another way than the check does.
QList<Crafted> craftedFiles()
{
    QList<Crafted> files = {
        {"grid of 32000 x 32000 declaring 64 x 48", B::gridPicture(tile(), 1, 1, {32000, 32000}, {64, 48}),
         "grid is 32000 × 32000"},
        {"grid of 16000 x 16000 declaring 64 x 48", B::gridPicture(tile(), 1, 1, {16000, 16000}, {64, 48}),
         "grid is 16000 × 16000"},
        {"grid of 4000 x 3000 declaring 64 x 48", B::gridPicture(tile(), 1, 1, {4000, 3000}, {64, 48}),
         "declares 64 × 48 pixels but its grid is 4000 × 3000"},
        {"grid whose one tile covers a corner of it", B::gridPicture(tile(), 1, 1, {4000, 3000}, {4000, 3000}),
         "its tiles is 64 × 64"},
        {"grid with tiles lying wholly outside it", B::gridPicture(tile(), 4, 4, {64, 64}, {64, 64}), "its tiles"},
        {"grid with fewer tiles than places", [] {
             B b;
             const quint32 t = b.addCoded(tile(), tile().size);
             const quint32 g = b.add("grid", B::gridData(2, 2, {128, 128}), {B::ispe({128, 128})}, true);
             b.reference("dimg", g, {t, t, t});
             b.setPrimary(g);
             return b.build();
         }(),
         "3 tiles for 4 places"},
        {"overlay canvas of 30000 x 30000 declaring 64 x 48", B::overlayPicture(tile(), {30000, 30000}, {64, 48}),
         "overlay canvas is 30000 × 30000"},
        {"overlay canvas of 4000 x 3000 declaring 64 x 48", B::overlayPicture(tile(), {4000, 3000}, {64, 48}),
         "but its overlay canvas is 4000 × 3000"},
        {"coded frame of 8000 x 6000 declaring 64 x 48", B::codedPicture(B::withFrameSize(tile(), {8000, 6000}), {64, 48}),
         "but its coded frame is 8000 × 6000"},
        {"coded frame of 40000 x 40000 declaring 64 x 48",
         B::codedPicture(B::withFrameSize(tile(), {40000, 40000}), {64, 48}), "coded frame is 40000 × 40000"},
        {"coded frame smaller than it declares", B::codedPicture(tile(), {4000, 3000}), "coded frame is 64 × 64"},
        {"alpha plane of 30000 x 30000", [] {
             B b;
             const quint32 picture = b.addCoded(tile(), tile().size);
             const quint32 t = b.addCoded(tile(), tile().size);
             const quint32 alpha = b.add("grid", B::gridData(1, 1, {30000, 30000}),
                                         {B::ispe({64, 48}), B::auxC("urn:mpeg:hevc:2015:auxid:1")}, true);
             b.reference("dimg", alpha, {t});
             b.reference("auxl", alpha, {picture});
             b.setPrimary(picture);
             return b.build();
         }(),
         "alpha plane: the picture's grid is 30000 × 30000"},
        {"a size declared twice", [] {
             B b;
             b.setPrimary(b.addCoded(tile(), tile().size, {B::ispe({32, 24})}));
             return b.build();
         }(),
         "declares its size twice"},
        {"the same references listed twice", [] {
             B b;
             const quint32 t = b.addCoded(tile(), tile().size);
             const quint32 big = b.addCoded(B::withFrameSize(tile(), {8000, 6000}), tile().size);
             const quint32 g = b.add("grid", B::gridData(1, 1, {64, 64}), {B::ispe({64, 64})}, true);
             b.reference("dimg", g, {t});
             b.reference("dimg", g, {big});
             b.setPrimary(g);
             return b.build();
         }(),
         "more than one way"},
        {"a second item list", [] {
             B b;
             b.setPrimary(b.addCoded(tile(), tile().size));
             b.addMetaBox(B::fullBox("iinf", 0, 0, B::be16(0)));
             return b.build();
         }(),
         "more than one way"},
        {"a picture coded as JPEG", [] {
             B b;
             b.setPrimary(b.add("jpeg", QByteArray(100, 'x'), {B::ispe({64, 48})}));
             return b.build();
         }(),
         "coded as 'jpeg'"},
        {"a grid built of itself", [] {
             B b;
             const quint32 g = b.add("grid", B::gridData(1, 1, {64, 64}), {B::ispe({64, 64})}, true);
             b.reference("dimg", g, {g});
             b.setPrimary(g);
             return b.build();
         }(),
         "built of itself"},
    };
    return files;
}

} // namespace

// Honest pictures, coded or built of tiles and inputs (as cameras write them), pass the check
// at their declared size and decode to it.
TEST(HeifDecodeCheck, HonestPicturesPassAndDecodeToTheirSize)
{
    ASSERT_FALSE(tile().data.isEmpty());
    const B::Coded wide = B::encoded({321, 200});
    const struct
    {
        const char *name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"coded", B::codedPicture(tile(), tile().size), {64, 64}},
        {"coded, an odd size", B::codedPicture(wide, wide.size), wide.size},
        {"encoded by libheif", HeifCodec::encode([] {
             QImage image(500, 300, QImage::Format_ARGB32);
             image.fill(QColor(200, 100, 50, 128));
             return image;
         }(), 50), {500, 300}},
        {"grid of 2 x 3 tiles", B::gridPicture(tile(), 2, 3, {192, 128}, {192, 128}), {192, 128}},
        {"grid whose last tiles are cropped", B::gridPicture(tile(), 2, 3, {150, 100}, {150, 100}), {150, 100}},
        {"overlay", B::overlayPicture(tile(), {64, 64}, {64, 64}), {64, 64}},
        {"AVIF", readFile(qEnvironmentVariable("ORVANE_SOURCE_DIR") + u"/fuzz/seeds/heif_header/green.avif"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const Result<QSize> checked = HeifDecodeCheck::check(c.bytes);
        ASSERT_TRUE(checked.ok()) << checked.error().toStdString();
        if (c.size.isValid()) {
            EXPECT_EQ(*checked, c.size);
        }
        QString why;
        const QImage decoded = HeifCodec::decode(c.bytes, QSize(), &why);
        EXPECT_EQ(decoded.size(), *checked) << why.toStdString();
        EXPECT_EQ(HeifCodec::sizeOfData(c.bytes), std::optional<QSize>(*checked));
    }
}

// Files whose real size is not what they declare are refused by the check, with the reason, and
// so by the decoder and the size reader, before anything is decoded.
TEST(HeifDecodeCheck, PicturesThatDecodeToMoreThanTheyDeclareAreRefused)
{
    for (const Crafted &c : craftedFiles()) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 4096);
        const long before = peakResidentKiB();
        const Result<QSize> checked = HeifDecodeCheck::check(c.bytes);
        ASSERT_FALSE(checked.ok());
        EXPECT_TRUE(checked.error().contains(QString::fromUtf8(c.why))) << checked.error().toStdString();
        QString why;
        EXPECT_TRUE(HeifCodec::decode(c.bytes, QSize(), &why).isNull());
        EXPECT_FALSE(why.isEmpty());
        const std::optional<QSize> size = HeifCodec::sizeOfData(c.bytes);
        EXPECT_TRUE(!size || !PictureSizeLimit::allows(*size)) << size->width() << "x" << size->height();
        EXPECT_LT(peakResidentKiB() - before, decodeWouldTakeKiB);
    }
}

// A grid or overlay that declares 64 x 48 and is 32000 x 32000 (or 16000 x 16000) is refused at
// once on every path that decodes a picture: what the engine reads (downloads, imports,
// thumbnails, notch-free variants, composed desktops), the views' image plugin, and what a
// desktop's own loader would be handed. The process never holds the gigabytes a decode takes.
TEST(HeifDecodeCheck, EveryDecodePathRefusesAHugeRealSizeAtOnce)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"grid 32000", B::gridPicture(tile(), 1, 1, {32000, 32000}, {64, 48})},
        {"grid 16000", B::gridPicture(tile(), 1, 1, {16000, 16000}, {64, 48})},
        {"overlay 32000", B::overlayPicture(tile(), {32000, 32000}, {64, 48})},
    };
    using Path = std::function<bool(const QString &file)>; // true: refused
    const struct
    {
        const char *name;
        Path refuses;
    } paths[] = {
        {"readImage", [](const QString &f) { return ImageFileManager::readImage(f).isNull(); }},
        {"readImage fitted to 64 x 64", [](const QString &f) { return ImageFileManager::readImage(f, {64, 64}).isNull(); }},
        {"readImage of a downloaded answer", [](const QString &f) {
             QBuffer bytes;
             bytes.setData(readFile(f));
             bytes.open(QIODevice::ReadOnly);
             return ImageFileManager::readImage(&bytes, {64, 64}).isNull();
         }},
        {"pixel size (import)", [](const QString &f) { return !ImageFileManager::pixelSize(f); }},
        {"thumbnail", [&](const QString &f) {
             const QString to = dir.filePath(QStringLiteral("thumb.heic"));
             return !ImageFileManager::makeThumbnail(f, to, {280, 187}, 2.0) && !QFileInfo::exists(to);
         }},
        {"notch-free variant", [&](const QString &f) {
             const QString to = dir.filePath(QStringLiteral("notch.heic"));
             return !NotchImage::write(f, smallBuiltInPanel(), to).ok() && !QFileInfo::exists(to);
         }},
        {"composed desktop", [](const QString &f) { return PictureComposer::load(f, {1920, 1080}, nullptr).isNull(); }},
        {"the views' image plugin", [](const QString &f) {
             QImageReader reader(f);
             return reader.read().isNull();
         }},
        {"a desktop whose loader reads HEIF", [](const QString &f) {
             DesktopFileCopies copies(QStringLiteral("test"));
             return !copies.handOver(f, [](const QString &) { return true; }).ok();
         }},
        {"a desktop given a converted copy", [](const QString &f) {
             DesktopFileCopies copies(QStringLiteral("test"));
             return !copies.handOver(f, [](const QString &) { return false; }).ok();
         }},
    };
    for (const auto &file : files) {
        const QString path = dir.filePath(QString::fromUtf8(file.name) + u".heic");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size());
        out.close();
        ASSERT_LT(QFileInfo(path).size(), 1024);
        for (const auto &p : paths) {
            SCOPED_TRACE(testing::Message() << file.name << " through " << p.name);
            const long before = peakResidentKiB();
            EXPECT_TRUE(p.refuses(path));
            EXPECT_LT(peakResidentKiB() - before, decodeWouldTakeKiB);
        }
    }
}

// A desktop's own loader is handed an honest HEIF picture once it decoded here; a file that
// does not decode is not handed over at all.
TEST(HeifDecodeCheck, ADesktopIsHandedOnlyHeifThatDecodedHere)
{
    QTemporaryDir dir;
    DesktopFileCopies copies(QStringLiteral("test"));
    const auto readsHeif = [](const QString &) { return true; };
    const QString honest = dir.filePath(QStringLiteral("honest.heic"));
    QFile out(honest);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(B::gridPicture(tile(), 2, 2, {128, 128}, {128, 128})) > 0);
    out.close();
    EXPECT_EQ(copies.handOver(honest, readsHeif), Result<QString>(honest));

    const QString damaged = dir.filePath(QStringLiteral("damaged.heic"));
    QByteArray bytes = B::codedPicture(tile(), tile().size);
    bytes.chop(bytes.size() - 200);
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write(bytes) > 0);
    bad.close();
    EXPECT_FALSE(copies.handOver(damaged, readsHeif).ok());
}

// The loaded libheif is told the limit in the way its version understands.
TEST(HeifDecodeCheck, LibheifIsToldTheLimitItsVersionUnderstands)
{
    using Call = HeifLibrary::SizeLimitCall;
    const struct
    {
        quint32 version;
        bool securityLimits;
        Call call;
    } cases[] = {
        {0x010f0100, false, Call::SideLimit},     // 1.15.1 (Debian 12)
        {0x01120200, false, Call::SideLimit},     // 1.18.2
        {0x01130000, true, Call::SecurityLimits}, // 1.19.0: the old call counts pixels
        {0x01140100, true, Call::SecurityLimits}, // 1.20.1: the old call checks no side
        {0x02000000, true, Call::SecurityLimits},
        {0x01130000, false, Call::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        EXPECT_EQ(HeifLibrary::sizeLimitCall(c.version, c.securityLimits), c.call);
    }

    // With the side limit, the longest side the picture limit allows is one libheif reads: a
    // grid of 32768 x 4096 (8 KiB of file) tells its size, undecoded.
    B::Coded column = B::encoded({128, 256});
    const QByteArray longest = B::gridPicture(column, 16, 256, {32768, 4096}, {32768, 4096});
    EXPECT_EQ(HeifCodec::sizeOfData(longest), std::optional<QSize>(QSize(32768, 4096)));
}

// Location fields may be zero bytes long: a small file could then list millions of extents that
// take no room in it. Such a list is refused before anything is kept of it.
TEST(HeifDecodeCheck, ExtentsThatTakeNoRoomAreRefused)
{
    QByteArray items;
    constexpr int itemCount = 600;
    for (int id = 1; id <= itemCount; ++id)
        items += B::be16(quint16(id)) + B::be16(0) + B::be16(0) + B::be16(0xffff);
    const QByteArray iloc = B::fullBox("iloc", 1, 0, QByteArray(2, 0) + B::be16(itemCount) + items);
    const QByteArray meta = B::fullBox("meta", 0, 0,
                                       B::fullBox("hdlr", 0, 0, B::be32(0) + "pict" + QByteArray(12, 0) + '\0')
                                           + B::fullBox("pitm", 0, 0, B::be16(1)) + B::fullBox("iinf", 0, 0, B::be16(0)) + iloc);
    const QByteArray file = B::box("ftyp", QByteArray("heic") + B::be32(0) + "mif1heic") + meta;
    ASSERT_LT(file.size(), 8192);
    const long before = peakResidentKiB();
    const Result<QSize> checked = HeifDecodeCheck::check(file);
    ASSERT_FALSE(checked.ok());
    EXPECT_TRUE(checked.error().contains(u"iloc")) << checked.error().toStdString();
    EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

// However its pictures lie over one another, the check reads a file at most twice over: a region
// of it once, however many pictures use it, and a file whose pictures lie over ever other parts of
// one region is refused once it has read that much. (Read anew for each tile, the region of the
// grid of 128 x 128 tiles below would be read 16384 times.)
TEST(HeifDecodeCheck, TheCheckReadsAFileAtMostTwiceOver)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *why; // none: the picture passes
    } cases[] = {
        {"an honest grid of 2 x 3 tiles", B::gridPicture(tile(), 2, 3, {192, 128}, {192, 128}), nullptr},
        {"128 x 128 tiles over one region", HostileHeif::gridOverOneRegion(128, 128, 3000), nullptr},
        {"32 x 32 tiles over one region of 64 KiB", HostileHeif::gridOverOneRegion(32, 32, 11000), nullptr},
        {"32 x 32 tiles each a little further into one region", HostileHeif::gridOverOneRegion(32, 32, 11000, 1),
         "lie over one another"},
        {"the fuzz seed of 8 x 8 tiles over one region",
         readFile(qEnvironmentVariable("ORVANE_SOURCE_DIR") + u"/fuzz/seeds/heif_header/grid-over-one-region.heic"), nullptr},
        {"the fuzz seed of 8 x 8 tiles each a little further",
         readFile(qEnvironmentVariable("ORVANE_SOURCE_DIR") + u"/fuzz/seeds/heif_header/grid-over-shifting-regions.heic"),
         "lie over one another"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        qint64 read = -1;
        const Result<QSize> checked = HeifDecodeCheck::check(c.bytes, &read);
        EXPECT_LE(read, HeifDecodeCheck::bytesReadPerFileByte * c.bytes.size());
        if (c.why) {
            ASSERT_FALSE(checked.ok());
            EXPECT_TRUE(checked.error().contains(QString::fromUtf8(c.why))) << checked.error().toStdString();
        } else {
            ASSERT_TRUE(checked.ok()) << checked.error().toStdString();
            EXPECT_GT(read, 0);
            EXPECT_LE(read, c.bytes.size()) << "read once";
        }
    }
}
