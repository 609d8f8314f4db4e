// test-options: timeout=300
// HEIF files whose real decode takes gigabytes, on every road a picture takes into the program:
// each is refused, its decoder process stopped at its memory ceiling, the program's own memory
// stays where it was, and the picture folder keeps the file untouched, with no thumbnail.
// Decodes in flight hold their whole ceiling from the memory budget, whatever the picture shows.
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "DesktopFileCopies.h"
#include "HeifCodec.h"
#include "HeifDecodeCheck.h"
#include "HeifDecoderBudget.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
#include "HostileHeif.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "NotchImage.h"
#include "PictureComposer.h"
#include "PictureSizeLimit.h"

#include <QBuffer>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>


#include <thread>

namespace {

// What a refused picture may cost the program: reading its container, loading libheif. Each file
// here would take gigabytes decoded.
constexpr long refusalCostKiB = 64 * 1024;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One road a picture takes; true when the picture was refused there and left nothing behind.
// Whatever a road decodes is stopped at its decoder's ceiling. A road that only reads the
// container's header decodes nothing and must not pass on more than the size limit allows.
struct Road
{
    enum Decodes { Always, Never };
    // Whether the road is handed the file where it is, or a copy of its bytes.
    enum Takes { TheFile, ACopy };
    const char *name;
    std::function<bool(EngineScope &scope, const QString &file)> refuses;
    Decodes decodes = Always;
    Takes takes = TheFile;
};

quint64 decodesEnded()
{
    const HeifDecoderHost::Counts counts = HeifDecoderHost::shared()->counts();
    return counts.decoded + counts.failed;
}

PhotoPtr inLibrary(const QString &fileName)
{
    for (const PhotoPtr &p : Library::defaultLibrary()->photos())
        if (p->filename() == fileName)
            return p;
    return {};
}
QList<Road> roads()
{
    return {
        {"a downloaded picture's check", [](EngineScope &scope, const QString &file) {
             const QString destination = scope.inFolder(QStringLiteral("download.heic"));
             scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::answer(200, "image/heic", contents(file)));
             std::optional<bool> stored;
             scope.engine->downloadImage(scope.service.url(QStringLiteral("/img/wp/p")), destination, {},
                                         [&](const Result<QString> &saved) { stored = saved.ok(); });
             return waitUntil([&] { return stored.has_value(); }, 60000) && !*stored && !QFileInfo::exists(destination);
         }, Road::Always, Road::ACopy},
        {"the picture folder's import", [](EngineScope &scope, const QString &file) {
             const QString dropped = scope.inFolder(QStringLiteral("dropped.heic"));
             const QByteArray bytes = contents(file);
             QFile out(dropped);
             if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                 return false;
             out.close();
             // Refused once its decode has ended: no thumbnail, the file untouched, and not
             // listed at all when nothing but that decode could tell it is broken (narrower than
             // a card, so it would get no thumbnail).
             const quint64 ended = decodesEnded();
             scope.engine->importDesktopImageDirectory();
             const bool answered = waitUntil([&] {
                 Dispatch::waitForWorkers();
                 return decodesEnded() > ended;
             }, 60000);
             drain();
             const PhotoPtr photo = inLibrary(QStringLiteral("dropped.heic"));
             const bool refused = answered && (!photo || photo->cardSize())
                                  && (!photo || !QFileInfo::exists(photo->localThumbFileURL().toLocalFile()))
                                  && contents(dropped) == bytes;
             QFile::remove(dropped);
             return refused;
         }, Road::Always, Road::ACopy},
        {"a thumbnail", [](EngineScope &scope, const QString &file) {
             const QString to = QDir(scope.prefs().desktopImageThumbDirectory()).filePath(QStringLiteral("t.heic"));
             return !ImageFileManager::makeThumbnail(file, to, {280, 187}, 2.0) && !QFileInfo::exists(to);
         }},
        {"a card's thumbnail from the service", [](EngineScope &, const QString &file) {
             QBuffer bytes;
             bytes.setData(contents(file));
             bytes.open(QIODevice::ReadOnly);
             return ImageFileManager::readImage(&bytes, {}).isNull();
         }, Road::Always, Road::ACopy},
        {"readImage", [](EngineScope &, const QString &file) { return ImageFileManager::readImage(file).isNull(); }},
        {"readImage fitted to 64 x 64", [](EngineScope &, const QString &file) {
             return ImageFileManager::readImage(file, {64, 64}).isNull();
         }},
        {"pixelSize", [](EngineScope &, const QString &file) {
             const std::optional<QSizeF> size = ImageFileManager::pixelSize(file);
             return !size || PictureSizeLimit::allows(size->toSize());
         }, Road::Never},
        {"the views' image plugin", [](EngineScope &, const QString &file) {
             QImageReader reader(file);
             return reader.read().isNull();
         }},
        {"a notch-free variant", [](EngineScope &scope, const QString &file) {
             const QString to = scope.notch(QStringLiteral("n.heic"));
             return !NotchImage::write(file, smallBuiltInPanel(), to).ok() && !QFileInfo::exists(to);
         }},
        {"a composed desktop", [](EngineScope &, const QString &file) {
             return PictureComposer::load(file, {1920, 1080}, nullptr).isNull();
         }},
        {"a desktop given a converted copy", [](EngineScope &, const QString &file) {
             DesktopFileCopies copies(QStringLiteral("test"));
             return !copies.handOver(file, [](const QString &) { return false; }).ok();
         }},
        {"a desktop whose own loader reads HEIF", [](EngineScope &, const QString &file) {
             DesktopFileCopies copies(QStringLiteral("test"));
             return !copies.handOver(file, [](const QString &) { return true; }).ok();
         }},
    };
}

// A decoder host of the test's own, counting from zero.
struct ScopedHost
{
    HeifDecoderHost host;
    ScopedHost() { Shared<HeifDecoderHost>::replace(&host); }
    ~ScopedHost() { Shared<HeifDecoderHost>::reset(); }
};

// Every decoder's ceiling lowered to `bytes` for a test (the real one is far above the pictures
// decoded here).
struct ScopedCeiling
{
    explicit ScopedCeiling(qint64 bytes) { HeifDecoderLimits::setCeilingForTests(bytes); }
    ~ScopedCeiling() { HeifDecoderLimits::setCeilingForTests(0); }
};

constexpr qint64 mib = 1024 * 1024;

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? path : QString();
}

// Runs every road with `bytes` as a file outside the picture folder.
void expectRefusedEverywhere(const QByteArray &bytes)
{
    EngineScope scope;
    ScopedHost decoders;
    const QString file = writeFile(QDir(scope.realm.dir()).filePath(QStringLiteral("hostile.heic")), bytes);
    ASSERT_FALSE(file.isEmpty());
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        const long before = peakResidentKiB();
        const HeifDecoderHost::Counts was = decoders.host.counts();
        EXPECT_TRUE(road.refuses(scope, file));
        EXPECT_LT(peakResidentKiB() - before, refusalCostKiB) << "the program grew by " << (peakResidentKiB() - before) / 1024 << " MiB";
        const HeifDecoderHost::Counts now = decoders.host.counts();
        EXPECT_EQ(now.stoppedAtCeiling - was.stoppedAtCeiling, now.started - was.started)
            << "every decode met its decoder's memory ceiling";
        if (road.decodes == Road::Always) {
            EXPECT_GT(now.started, was.started) << "it was decoded";
        } else {
            EXPECT_EQ(now.started, was.started) << "a header read decodes nothing";
        }
        EXPECT_EQ(contents(file), bytes);
    }
    EXPECT_EQ(decoders.host.counts().decoded, 0u);
    EXPECT_EQ(decoders.host.counts().died, 0u);
}

class HostileHeifPaths : public testing::TestWithParam<HostileHeif::Fixture>
{
};

} // namespace

// Each hostile file (64 x 64 declared, 32000 x 32000 decoded by libheif) is refused on every road.
TEST_P(HostileHeifPaths, IsRefusedOnEveryRoad)
{
    const QByteArray bytes = GetParam().make(HostileHeif::huge);
    ASSERT_LT(bytes.size(), 700);
    expectRefusedEverywhere(bytes);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileHeifPaths, testing::ValuesIn(HostileHeif::all()),
                         [](const testing::TestParamInfo<HostileHeif::Fixture> &info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A HEIF-branded file of 3 GiB (a hole after its "ftyp" box) is refused by its size on every
// road handed the file: none of it is read, no decoder starts, the program's memory stays where
// it was. (The picture folder's import of such a file is shown with the import's own tests.)
TEST(HostileHeifPaths, AFileOfGigabytesIsRefusedUnread)
{
    EngineScope scope;
    ScopedHost decoders;
    const QString file = QDir(scope.realm.dir()).filePath(QStringLiteral("huge.heic"));
    constexpr qint64 threeGiB = 3LL * 1024 * 1024 * 1024;
    ASSERT_TRUE(writeSparseHeif(file, threeGiB));
    for (const Road &road : roads()) {
        if (road.takes != Road::TheFile)
            continue;
        SCOPED_TRACE(road.name);
        const long resident = peakResidentKiB();
        const qint64 read = bytesReadKiB();
        EXPECT_TRUE(road.refuses(scope, file));
        EXPECT_LT(peakResidentKiB() - resident, refusalCostKiB) << "the program grew by that much KiB";
        EXPECT_LT(bytesReadKiB() - read, refusalCostKiB) << "the program read that much KiB";
        EXPECT_EQ(decoders.host.counts().started, 0u);
        EXPECT_EQ(QFileInfo(file).size(), threeGiB);
    }
}

// An honest picture at the size limit (16384 x 8192) is what the structure check lets through:
// its decode is large, and its decoder's ceiling, not the check, is what stops it. (The ceiling
// is lowered for the test below what the picture needs; the real one lets it decode.)
TEST(HostileHeifPaths, AWellFormedPictureWhoseDecodeIsLargeStopsAtItsCeiling)
{
    const QSize size(16384, 8192);
    const QByteArray bytes = HostileHeif::honestGrid(size, 512);
    ASSERT_LT(bytes.size(), 4096);
    const Result<QSize> checked = HeifDecodeCheck::check(bytes);
    ASSERT_TRUE(checked.ok()) << checked.error().toStdString();
    EXPECT_EQ(*checked, size);
    EXPECT_GT(HeifDecoderLimits::forPicture(qint64(size.width()) * size.height(), bytes.size(), 64 * 64 * 4).memoryCeiling,
              2 * 1024 * mib)
        << "the real ceiling lets it decode";
    const ScopedCeiling ceiling(160 * mib);
    expectRefusedEverywhere(bytes);
}

// A 16384 x 8192 picture that shows one pixel through its clean aperture decodes the whole grid:
// its decode holds its whole ceiling from the budget, not what one pixel would take. With room
// for less than that beside what is held already, it waits; pictures like it decode one at a time
// in a budget that has room for one ceiling.
TEST(HostileHeifPaths, APictureCroppedToOnePixelHoldsItsWholeCeiling)
{
    QTemporaryDir dir;
    ScopedHost decoders;
    const ScopedCeiling ceiling(160 * mib);
    HeifDecoderBudget budget(300 * mib);
    Shared<HeifDecoderBudget>::replace(&budget);
    const auto restore = qScopeGuard([] { Shared<HeifDecoderBudget>::reset(); });
    const QByteArray bytes = HostileHeif::honestGrid({16384, 8192}, 512, {1, 1});
    const QString file = writeFile(dir.filePath(QStringLiteral("cropped.heic")), bytes);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(HeifCodec::sizeOfData(bytes), std::optional<QSize>(QSize(1, 1)));
    const qint64 onePixel = HeifDecoderLimits::forPicture(1, QFileInfo(file).size(), 4).memoryCeiling;
    ASSERT_LT(onePixel, 150 * mib);

    {
        // 150 MiB free: room for what one pixel takes, not for the picture's ceiling.
        std::optional<DecodeBudget::Ticket> held = budget.acquire(150 * mib);
        std::atomic<bool> done = false;
        std::thread reader([&] {
            EXPECT_TRUE(ImageFileManager::readImage(file, {64, 64}).isNull());
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return budget.waiting() == 1; }));
        EXPECT_EQ(decoders.host.counts().started, 0u);
        held.reset();
        EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60000));
        reader.join();
    }
    EXPECT_EQ(decoders.host.counts().stoppedAtCeiling, 1u);

    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&] { EXPECT_TRUE(ImageFileManager::readImage(file, {64, 64}).isNull()); });
    for (std::thread &r : readers)
        r.join();
    EXPECT_EQ(decoders.host.counts().stoppedAtCeiling, 9u);
    EXPECT_EQ(decoders.host.peakInFlight(), 1);
    EXPECT_EQ(budget.inUse(), 0);
}
