// test-options: timeout=300
// Small HEIF files whose real decode takes gigabytes, on every road a picture takes into the
// program: each is refused, the program's own memory stays where it was, and the picture folder
// keeps the file, untouched and out of the library.
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "DesktopFileCopies.h"
#include "HostileHeif.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "NotchImage.h"
#include "PictureComposer.h"

#include <QBuffer>
#include <QImageReader>

#include <sys/resource.h>

namespace {

// The most this process has ever held, in KiB (only grows).
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What a refused picture may cost the program: reading its container, loading libheif. Each file
// here would take gigabytes decoded.
constexpr long refusalCostKiB = 64 * 1024;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ScreenInfo panel()
{
    ScreenInfo s;
    s.id = QStringLiteral("eDP-1");
    s.frame = QRectF(0, 0, 320, 200);
    s.visibleFrame = QRectF(0, 0, 320, 180);
    s.pixelSize = QSize(320, 200);
    s.isBuiltIn = s.isMain = true;
    return s;
}

// One road a picture takes; true when the picture was refused there and left nothing behind.
struct Road
{
    const char *name;
    std::function<bool(EngineScope &scope, const QString &file)> refuses;
};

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
         }},
        {"the picture folder's import", [](EngineScope &scope, const QString &file) {
             const QString dropped = scope.inFolder(QStringLiteral("dropped.heic"));
             const QByteArray bytes = contents(file);
             QFile out(dropped);
             if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                 return false;
             out.close();
             scope.engine->importDesktopImageDirectory();
             for (int i = 0; i < 8; ++i)
                 settleEvents();
             bool inLibrary = false;
             for (const PhotoPtr &p : Library::defaultLibrary()->photos())
                 inLibrary = inLibrary || p->filename() == u"dropped.heic";
             const bool refused = !inLibrary && contents(dropped) == bytes;
             QFile::remove(dropped);
             return refused;
         }},
        {"a thumbnail", [](EngineScope &scope, const QString &file) {
             const QString to = QDir(scope.prefs().desktopImageThumbDirectory()).filePath(QStringLiteral("t.heic"));
             return !ImageFileManager::makeThumbnail(file, to, {280, 187}, 2.0) && !QFileInfo::exists(to);
         }},
        {"a card's thumbnail from the service", [](EngineScope &, const QString &file) {
             QBuffer bytes;
             bytes.setData(contents(file));
             bytes.open(QIODevice::ReadOnly);
             return ImageFileManager::readImage(&bytes, {}).isNull();
         }},
        {"readImage", [](EngineScope &, const QString &file) { return ImageFileManager::readImage(file).isNull(); }},
        {"readImage fitted to 64 x 64", [](EngineScope &, const QString &file) {
             return ImageFileManager::readImage(file, {64, 64}).isNull();
         }},
        {"pixelSize", [](EngineScope &, const QString &file) { return !ImageFileManager::pixelSize(file); }},
        {"the views' image plugin", [](EngineScope &, const QString &file) {
             QImageReader reader(file);
             return reader.read().isNull();
         }},
        {"a notch-free variant", [](EngineScope &scope, const QString &file) {
             const QString to = scope.notch(QStringLiteral("n.heic"));
             return !NotchImage::write(file, panel(), to).ok() && !QFileInfo::exists(to);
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

// Runs every road with `bytes` as a file outside the picture folder.
void expectRefusedEverywhere(const QByteArray &bytes)
{
    EngineScope scope;
    const QString file = QDir(scope.realm.dir()).filePath(QStringLiteral("hostile.heic"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        const long before = peakKiB();
        EXPECT_TRUE(road.refuses(scope, file));
        EXPECT_LT(peakKiB() - before, refusalCostKiB) << "the program grew by " << (peakKiB() - before) / 1024 << " MiB";
        EXPECT_EQ(contents(file), bytes);
    }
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
