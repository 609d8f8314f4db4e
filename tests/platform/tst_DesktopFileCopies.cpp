// test-options: libs=PkgConfig::GDK_PIXBUF
#include "GnomeBackgroundProbe.h"
#include "QtPrinters.h"
#include "AppPaths.h"
#include "DesktopImageApplier.h"
#include "DesktopLoaders.h"
#include "FakeScreenSource.h"
#include "GnomeDesktopPicture.h"
#include "ImageFileManager.h"
#include "PlatformTestUtil.h"
#include "XfceDesktopPicture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#pragma push_macro("signals")
#undef signals
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// GSettings keeps its values in a key file inside the test's own XDG_CONFIG_HOME.
const bool keyfileBackend = qputenv("GSETTINGS_BACKEND", "keyfile");

// gdk-pixbuf as most installs have it: the system's loaders without a HEIF or AVIF one (should
// heif-gdk-pixbuf be installed here). Chosen before gdk-pixbuf first reads its loader list.
bool withoutHeifLoaders()
{
    for (const QString &arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile system(QStringLiteral("/usr/lib/%1/gdk-pixbuf-2.0/2.10.0/loaders.cache").arg(arch));
        if (!system.open(QIODevice::ReadOnly))
            continue;
        // Entries are separated by blank lines; the first line names the loader's module.
        QByteArray out, block;
        const auto flush = [&] {
            const QByteArray first = block.left(block.indexOf('\n')).toLower();
            if (!first.contains("heif") && !first.contains("avif"))
                out += block;
            block.clear();
        };
        for (const QByteArray &line : system.readAll().split('\n')) {
            block += line + '\n';
            if (line.trimmed().isEmpty())
                flush();
        }
        flush();
        const QString path = QDir::homePath() + u"/gdk-pixbuf-loaders.cache";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
            return false;
        return qputenv("GDK_PIXBUF_MODULE_FILE", QFile::encodeName(path));
    }
    return false;
}
const bool noHeifLoader = withoutHeifLoaders();


// The picture as the desktop's own loader decodes it: gdk-pixbuf, with the loaders installed here.
QImage decodedByGdkPixbuf(const QString &file)
{
    GError *error = nullptr;
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(QFile::encodeName(file).constData(), &error);
    if (!pixbuf) {
        ADD_FAILURE() << "gdk-pixbuf cannot decode " << file.toStdString() << ": " << (error ? error->message : "");
        g_clear_error(&error);
        return {};
    }
    const QImage view(gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                      gdk_pixbuf_get_rowstride(pixbuf),
                      gdk_pixbuf_get_has_alpha(pixbuf) ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const QImage copy = view.copy();
    g_object_unref(pixbuf);
    return copy;
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 && std::abs(a.blue() - b.blue()) < 16;
}

QString writeHeif(const QString &path, const QColor &color, const QSize &size = {320, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const Result<void> written = ImageFileManager::writeHEIF(image, path, ImageFileManager::heifQuality);
    EXPECT_TRUE(written.ok()) << written.error().toStdString();
    return path;
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList copiesInCache()
{
    return QDir(AppPaths::cacheDir()).entryList({QStringLiteral("shown-*.jpg"), QStringLiteral("shown-*.png")}, QDir::Files);
}

// A desktop that keeps what it was handed, read through the given loader.
class HandedFiles final : public DesktopPicture
{
public:
    explicit HandedFiles(Loader loader)
        : m_loader(loader)
    {
    }
    QString name() const override { return QStringLiteral("handed"); }
    Capabilities capabilities() const override { return Capability::ReadBack; }
    Loader loader() const override { return m_loader; }
    QString handed;

protected:
    Result<void> apply(const ScreenInfo &, const QString &file) override
    {
        handed = file;
        return {};
    }
    std::optional<QString> readBack(const ScreenInfo &) override { return handed; }

private:
    Loader m_loader;
};

class DesktopFileCopiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyfileBackend);
        ASSERT_TRUE(noHeifLoader);
        for (const QString &name : copiesInCache())
            QFile::remove(AppPaths::cacheDir() + u'/' + name);
    }

    QTemporaryDir pictures;
    const ScreenInfo panel = FakeScreenSource::builtIn();
    const ScreenInfo external = FakeScreenSource::external();
};

} // namespace

TEST_F(DesktopFileCopiesTest, LoadersAreAskedAboutTheFileItself)
{
    QTemporaryDir plugins;
    const QString png = writePicture(pictures.filePath(QStringLiteral("p.png")), Qt::red);
    const QString heif = writeHeif(pictures.filePath(QStringLiteral("h.heic")), Qt::red);
    const QString jpegNamedHeic = pictures.filePath(QStringLiteral("j.heic")); // downloads keep ".heic" whatever they hold
    ASSERT_TRUE(QImage(png).save(jpegNamedHeic, "JPG"));
    QFile text(pictures.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("not a picture") > 0);
    text.close();
    QFile plugin(plugins.filePath(QStringLiteral("kimg_heif.so")));
    ASSERT_TRUE(plugin.open(QIODevice::WriteOnly));
    plugin.close();

    const struct { QString file; bool gdkPixbuf, qt5, qt5WithHeifPlugin; } cases[] = {
        {png, true, true, true},
        {jpegNamedHeic, true, true, true},
        {heif, false, false, true},
        {text.fileName(), false, false, false},
        {pictures.filePath(QStringLiteral("missing.png")), false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(DesktopLoaders::gdkPixbufDecodes(c.file), c.gdkPixbuf);
        EXPECT_EQ(DesktopLoaders::qt5Decodes(c.file, {pictures.filePath(QStringLiteral("none"))}), c.qt5);
        EXPECT_EQ(DesktopLoaders::qt5Decodes(c.file, {plugins.path()}), c.qt5WithHeifPlugin);
    }
}

// Each loader gets the picture itself when it reads it, else a copy; read-back names the picture.
TEST_F(DesktopFileCopiesTest, EachLoaderIsHandedWhatItReads)
{
    const QString png = writePicture(pictures.filePath(QStringLiteral("p.png")), Qt::red);
    const QString heif = writeHeif(pictures.filePath(QStringLiteral("h.heic")), Qt::red);
    using Loader = DesktopPicture::Loader;
    // Plasma reads HEIF only where kimageformat-plugins is installed.
    const bool qt5ReadsHeif = DesktopLoaders::qt5Decodes(heif);
    const struct { const char *label; Loader loader; QString file; bool itself; } cases[] = {
        {"Orvane's own decoders, HEIF", Loader::InProcess, heif, true},
        {"gdk-pixbuf, PNG", Loader::GdkPixbuf, png, true},
        {"gdk-pixbuf, HEIF", Loader::GdkPixbuf, heif, false},
        {"Qt 5, PNG", Loader::Qt5, png, true},
        {"Qt 5, HEIF", Loader::Qt5, heif, qt5ReadsHeif},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        HandedFiles desktop(c.loader);
        ASSERT_TRUE(set(desktop, panel, c.file));
        EXPECT_EQ(desktop.handed == c.file, c.itself) << desktop.handed.toStdString();
        if (!c.itself) {
            EXPECT_TRUE(near(QImage(desktop.handed).pixelColor(10, 10), Qt::red));
        }
        EXPECT_EQ(desktop.current(panel), c.file);
    }
}

// A copy left by a run that ended mid-set goes at the next start; one that another desktop's
// record names stays, and nothing but our copies is touched.
TEST_F(DesktopFileCopiesTest, LeftoverCopiesAreRemoved)
{
    const QString cache = AppPaths::cacheDir();
    const auto touch = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
        return path;
    };
    const QString leftover = touch(cache + u"/shown-0123456789abcdef.jpg");
    const QString kept = touch(cache + u"/shown-fedcba9876543210.png");
    const QString notOurs = touch(cache + u"/shown-notes.txt");
    QFile record(cache + u"/shown-copies-elsewhere.json");
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QStringLiteral(R"({"HDMI-1":{"file":"/p/x.heic","copy":"%1"}})").arg(kept).toUtf8());
    record.close();

    HandedFiles desktop(DesktopPicture::Loader::GdkPixbuf);
    ASSERT_TRUE(set(desktop, panel, writePicture(pictures.filePath(QStringLiteral("p.png")), Qt::red)));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    EXPECT_TRUE(QFileInfo::exists(record.fileName()));
    QFile::remove(kept);
    QFile::remove(record.fileName());
}

// GNOME reads pictures through gdk-pixbuf, which has no HEIF loader here: it is handed a copy it
// decodes, while the picture keeps its name, format and bytes, and read-back names the picture.
TEST_F(DesktopFileCopiesTest, GdkPixbufDesktopGetsAFileItDecodes)
{
    ScopedFakeScreens screens({panel});
    const QString heif = writeHeif(pictures.filePath(QStringLiteral("photo.heic")), Qt::red);
    const QByteArray before = digest(heif);
    GnomeDesktopPicture desktop(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
    ASSERT_TRUE(set(desktop, panel, heif));

    const QString shown = GnomeBackgroundProbe::picture();
    EXPECT_NE(shown, heif);
    EXPECT_EQ(QFileInfo(shown).absolutePath(), AppPaths::cacheDir());
    const QImage decoded = decodedByGdkPixbuf(shown);
    EXPECT_EQ(decoded.size(), QSize(320, 200));
    EXPECT_TRUE(near(decoded.pixelColor(160, 100), Qt::red));
    EXPECT_EQ(desktop.current(panel), heif);
    EXPECT_EQ(digest(heif), before);
    EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files), QStringList{QStringLiteral("photo.heic")});

    // A later run reads the same record.
    GnomeDesktopPicture restarted(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
    EXPECT_EQ(restarted.current(panel), heif);

    // A picture gdk-pixbuf reads goes as it is, and the copy no screen shows any more goes away.
    const QString png = writePicture(pictures.filePath(QStringLiteral("next.png")), Qt::blue);
    ASSERT_TRUE(set(desktop, panel, png));
    EXPECT_EQ(GnomeBackgroundProbe::picture(), png);
    EXPECT_FALSE(QFileInfo::exists(shown));
    EXPECT_EQ(copiesInCache(), QStringList());
}

TEST_F(DesktopFileCopiesTest, ACopyStaysWhileAnyScreenShowsIt)
{
    ScopedFakeScreens screens;
    const QString heif = writeHeif(pictures.filePath(QStringLiteral("photo.heic")), Qt::red);
    const QString png = writePicture(pictures.filePath(QStringLiteral("other.png")), Qt::blue);
    GnomeDesktopPicture desktop(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
    ASSERT_TRUE(set(desktop, panel, heif));
    ASSERT_TRUE(set(desktop, external, heif));
    ASSERT_EQ(copiesInCache().size(), 1) << "one copy serves both screens";
    ASSERT_TRUE(set(desktop, panel, png)); // spanned: the external display still shows the copy
    EXPECT_EQ(copiesInCache().size(), 1);
    EXPECT_EQ(desktop.current(external), heif);
    ASSERT_TRUE(set(desktop, external, png));
    EXPECT_EQ(copiesInCache(), QStringList());
}

// A set that fails leaves no copy behind and the picture untouched.
TEST_F(DesktopFileCopiesTest, AFailedSetLeavesNoCopy)
{
    const QString heif = writeHeif(pictures.filePath(QStringLiteral("photo.heic")), Qt::red);
    XfceDesktopPicture xfce; // no xfconf on this bus
    QString error;
    EXPECT_FALSE(set(xfce, panel, heif, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(copiesInCache(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(heif));
}

// The engine's notch-free variants are HEIF; the desktop still gets pixels it decodes, with the
// band on top.
TEST_F(DesktopFileCopiesTest, AHeifVariantReachesTheDesktopDecodable)
{
    ScreenInfo small;
    small.id = QStringLiteral("eDP-1");
    small.isBuiltIn = small.isMain = true;
    small.frame = QRectF(0, 0, 320, 200);
    small.visibleFrame = QRectF(0, 0, 320, 190); // a 10-point bar: 20 pixels at 2x
    small.backingScale = 2;
    small.pixelSize = QSize(640, 400);
    small.pixelGeometry = QRect(QPoint(0, 0), small.pixelSize);
    small.geometry = QRect(0, 0, 320, 200);
    ScopedFakeScreens screens({small});
    ASSERT_TRUE(QDir(pictures.path()).mkdir(QStringLiteral(".notch")));
    const QString picture = writePicture(pictures.filePath(QStringLiteral("photo.png")), Qt::red, {800, 500});

    GnomeDesktopPicture desktop(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
    QString handed;
    DesktopImageApplier applier(&desktop, {true, true, pictures.filePath(QStringLiteral(".notch"))},
                                [&](const QString &file) { handed = file; });
    const auto result = onWorker<DesktopImageApplier::Outcome>([&] { return applier.apply({small}, {picture}); });
    ASSERT_TRUE(result.ok) << result.errors.join(u'\n').toStdString();
    ASSERT_EQ(handed, pictures.filePath(QStringLiteral(".notch/photo.png")));
    EXPECT_FALSE(DesktopLoaders::gdkPixbufDecodes(handed)) << "the variant is HEIF, whatever its name";

    const QImage decoded = decodedByGdkPixbuf(GnomeBackgroundProbe::picture());
    ASSERT_EQ(decoded.size(), QSize(640, 400));
    EXPECT_TRUE(near(decoded.pixelColor(320, 5), Qt::black));
    EXPECT_TRUE(near(decoded.pixelColor(320, 200), Qt::red));
    EXPECT_EQ(desktop.current(small), handed);
}
