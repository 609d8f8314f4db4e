#include "HeifFileBuilder.h"
#include "QtPrinters.h"

#include "HeifCodec.h"
#include "HeifDecodeCheck.h"
#include "HeifHeader.h"
#include "ResidentMemory.h"
#include "../platform/PlatformTestUtil.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using B = HeifFileBuilder;

// The file with its "mdat" box moved before its "meta" box (as some cameras write them).
QByteArray metaLast(const QByteArray &file)
{
    const qsizetype metaAt = 24; // after the builder's "ftyp"
    const qsizetype metaSize = qFromBigEndian<quint32>(file.constData() + metaAt);
    return file.first(metaAt) + file.mid(metaAt + metaSize) + file.mid(metaAt, metaSize);
}

QByteArray writtenByLibheif(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 160, 40));
    return HeifCodec::encode(image, 50);
}

QByteArray coded(const QSize &size, const QList<QByteArray> &transforms)
{
    B b;
    b.setPrimary(b.addCoded(B::encoded(size), size, transforms));
    return b.build();
}

} // namespace

// The primary picture's sizes come from the "meta" box alone: cropped, then turned. A device is
// read in place (its boxes' headers and the "meta" box) and gives what the bytes in memory give,
// wherever "meta" lies, and is left where it stood.
TEST(HeifHeader, SizesAreReadFromTheMetaBoxAlone)
{
    const QSize wide(128, 64);
    const struct
    {
        const char *name;
        QByteArray bytes;
        QSize declared;
        QSize displayed;
    } cases[] = {
        {"coded", coded(wide, {}), wide, wide},
        {"turned a quarter", coded(wide, {B::box("irot", QByteArray(1, '\x01'))}), wide, {64, 128}},
        {"turned half", coded(wide, {B::box("irot", QByteArray(1, '\x02'))}), wide, wide},
        {"cropped, then turned", coded(wide, {B::clap({100, 50}), B::box("irot", QByteArray(1, '\x03'))}), wide, {50, 100}},
        {"meta after mdat", metaLast(coded(wide, {B::clap({100, 50})})), wide, {100, 50}},
        {"grid", B::gridPicture(B::encoded({64, 64}), 2, 3, {192, 128}, {192, 128}), {192, 128}, {192, 128}},
        {"written by libheif", writtenByLibheif({96, 64}), {96, 64}, {96, 64}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<HeifHeader> inMemory = HeifHeader::read(QByteArrayView(c.bytes));
        ASSERT_TRUE(inMemory.ok()) << inMemory.error().toStdString();
        EXPECT_EQ(inMemory->declared, c.declared);
        EXPECT_EQ(inMemory->displayed, c.displayed);

        QByteArray bytes = c.bytes;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const Result<HeifHeader> inPlace = HeifHeader::read(&device);
        ASSERT_TRUE(inPlace.ok()) << inPlace.error().toStdString();
        EXPECT_EQ(inPlace->declared, c.declared);
        EXPECT_EQ(inPlace->displayed, c.displayed);
        EXPECT_EQ(device.pos(), 0);
    }
}

// What the in-place reader will not read: a "meta" box larger than it reads, a file of ever more
// boxes, a file without "meta". Each is one clear error, read no further than box headers.
TEST(HeifHeader, AFileIsReadInPlaceOnlyWithinBounds)
{
    QTemporaryDir dir;
    const QByteArray ftyp = B::box("ftyp", QByteArray("heic") + B::be32(0) + "mif1heic");
    QByteArray manyBoxes = ftyp;
    for (int i = 0; i < HeifHeader::maximumTopLevelBoxes; ++i)
        manyBoxes += B::box("free", {});
    manyBoxes += coded({64, 64}, {}).mid(ftyp.size());
    const qint64 hugeMeta = HeifHeader::maximumMetaBytes + 1;
    const struct
    {
        const char *name;
        QByteArray head;
        qint64 size; // the file's size, a hole after `head`
        const char *why;
    } cases[] = {
        {"a meta box larger than read", ftyp + B::be32(quint32(hugeMeta)) + "meta", ftyp.size() + hugeMeta, "meta box is"},
        {"boxes without end", manyBoxes, manyBoxes.size(), "more than 1024 boxes"},
        {"no meta box", ftyp, 3LL * 1024 * 1024 * 1024, "no meta box"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(c.head), c.head.size());
        ASSERT_TRUE(file.resize(c.size));
        ASSERT_TRUE(file.seek(0));
        const Result<HeifHeader> header = HeifHeader::read(&file);
        ASSERT_FALSE(header.ok());
        EXPECT_TRUE(header.error().contains(QLatin1String(c.why))) << header.error().toStdString();
        EXPECT_EQ(file.pos(), 0);
        EXPECT_FALSE(HeifCodec::sizeOfFile(file.fileName()).has_value());
    }
}

// A file in memory (the image plugin, a download, a thumbnail) is read within the same bounds as a
// device: a "meta" box larger than read, here of item entries by the hundred thousand, and a file
// of ever more boxes are refused by the header reader, the structure check and the decoder alike,
// before anything of the items is kept.
TEST(HeifHeader, AFileInMemoryIsReadWithinTheSameBounds)
{
    const QByteArray ftyp = B::box("ftyp", QByteArray("heic") + B::be32(0) + "mif1heic");
    // Entries of version 3 (32-bit item IDs, after the box header and version), each of its own item.
    const QByteArray entry = B::itemEntry(3, 0, B::type("hvc1"));
    const int entryCount = int(HeifHeader::maximumMetaBytes / entry.size()) + 1;
    QByteArray entries = entry.repeated(entryCount);
    for (int id = 1; id <= entryCount; ++id)
        qToBigEndian(quint32(id), entries.data() + qsizetype(id - 1) * entry.size() + 12);
    const QByteArray manyEntries = ftyp
                                 + B::fullBox("meta", 0, 0,
                                              B::fullBox("pitm", 0, 0, B::be16(1))
                                                  + B::fullBox("iinf", 1, 0, B::be32(quint32(entryCount)) + entries));
    entries = {};
    QByteArray manyBoxes = ftyp;
    for (int i = 0; i < HeifHeader::maximumTopLevelBoxes; ++i)
        manyBoxes += B::box("free", {});
    manyBoxes += coded({64, 64}, {}).mid(ftyp.size());
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"a meta box of item entries larger than read", manyEntries, "more than the 16 MiB read"},
        {"boxes without end", manyBoxes, "more than 1024 boxes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const long before = peakResidentKiB();
        const Result<HeifHeader> header = HeifHeader::read(QByteArrayView(c.bytes));
        ASSERT_FALSE(header.ok());
        EXPECT_TRUE(header.error().contains(QLatin1String(c.why))) << header.error().toStdString();
        const Result<QSize> checked = HeifDecodeCheck::check(c.bytes);
        ASSERT_FALSE(checked.ok());
        EXPECT_TRUE(checked.error().contains(QLatin1String(c.why))) << checked.error().toStdString();
        EXPECT_FALSE(HeifCodec::sizeOfData(c.bytes).has_value());
        QString why;
        EXPECT_TRUE(HeifCodec::decode(c.bytes, {}, &why).isNull());
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        EXPECT_LT(peakResidentKiB() - before, 8 * 1024) << "nothing of the items is kept";
    }
}

namespace {

enum class Shape { EntriesOnly, Everything };

// A file whose "meta" box fills nearly all that is read of it with items: their entries alone,
// or each item with all an item has (its entry, location, property list and a reference list).
// Item 1 is the primary picture, 64 x 48 pixels.
QByteArray manyItems(Shape shape)
{
    const QByteArray ftyp = B::box("ftyp", QByteArray("heic") + B::be32(0) + "mif1heic");
    const bool everything = shape == Shape::Everything;
    // Each with 32-bit item IDs: entries of version 3, the other lists of version 1 or 2.
    const QByteArray entry = B::itemEntry(3, 0, B::type("hvc1"));
    // Its data: the file's first eight bytes (one extent of a 32-bit offset and length).
    const QByteArray location = B::be32(0) + B::be16(0) + B::be16(0) + B::be16(1) + B::be32(0) + B::be32(8);
    const QByteArray association = B::be32(0) + char(1) + char(1);
    const QByteArray reference = B::box("cdsc", B::be32(0) + B::be16(1) + B::be32(1));
    const qsizetype perItem = entry.size() + (everything ? location.size() + association.size() + reference.size() : 0);
    const int count = int((HeifHeader::maximumMetaBytes - 1024) / perItem);
    QByteArray entries, locations, associations, references;
    entries.reserve(count * entry.size());
    for (quint32 id = 1; id <= quint32(count); ++id) {
        const QByteArray itemId = B::be32(id);
        entries += entry.first(12) + itemId + entry.sliced(16);
        if (!everything)
            continue;
        locations += itemId + location.sliced(4);
        associations += itemId + association.sliced(4);
        references += reference.first(8) + itemId + reference.sliced(12);
    }
    QByteArray meta = B::fullBox("pitm", 0, 0, B::be16(1)) + B::fullBox("iinf", 1, 0, B::be32(quint32(count)) + entries);
    entries = {};
    const QByteArray properties = B::box("ipco", B::ispe({64, 48}));
    if (everything) {
        meta += B::fullBox("iloc", 2, 0, QByteArray(1, char(0x44)) + char(0) + B::be32(quint32(count)) + locations)
              + B::fullBox("iref", 1, 0, references)
              + B::box("iprp", properties + B::fullBox("ipma", 1, 0, B::be32(quint32(count)) + associations));
    } else {
        meta += B::box("iprp", properties + B::fullBox("ipma", 0, 0, B::be32(1) + B::be16(1) + char(1) + char(1)));
    }
    return ftyp + B::fullBox("meta", 0, 0, meta);
}

} // namespace

// A "meta" box of items by the hundred thousand, up to the most that is read, is read within its
// file's size: what the readers keep for each item (and each location, property list and
// reference list) is less than the bytes the file spends on it, however many there are.
TEST(HeifHeader, ManyItemsAreReadWithinTheFilesSize)
{
    for (const Shape shape : {Shape::EntriesOnly, Shape::Everything}) {
        SCOPED_TRACE(shape == Shape::EntriesOnly ? "item entries only" : "items with all an item has");
        const QByteArray file = manyItems(shape);
        ASSERT_GT(file.size(), HeifHeader::maximumMetaBytes - 2048);
        const qint64 fileKiB = file.size() / 1024;

        Result<HeifHeader> header = Failure{};
        const qint64 headerKiB = peakGrowthKiB([&] { header = HeifHeader::read(QByteArrayView(file)); });
        ASSERT_TRUE(header.ok()) << header.error().toStdString();
        EXPECT_EQ(header->declared, QSize(64, 48));
        EXPECT_GE(headerKiB, 0);
        EXPECT_LT(headerKiB, fileKiB) << "the header reader held " << headerKiB << " KiB for a file of " << fileKiB << " KiB";

        // The primary picture has no coded data to check: refused, once its items are read.
        Result<QSize> checked = QSize();
        const qint64 checkKiB = peakGrowthKiB([&] { checked = HeifDecodeCheck::check(file); });
        EXPECT_FALSE(checked.ok());
        EXPECT_GE(checkKiB, 0);
        EXPECT_LT(checkKiB, fileKiB) << "the check held " << checkKiB << " KiB for a file of " << fileKiB << " KiB";
    }
}
