#include "QtPrinters.h"
#include "AppPaths.h"
#include "FakeScreenSource.h"
#include "GnomeDesktopPicture.h"
#include "PlatformTestUtil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// GSettings keeps its values in a key file inside the test's own XDG_CONFIG_HOME; it must be
// chosen before GIO first looks for a backend.
const bool keyfileBackend = qputenv("GSETTINGS_BACKEND", "keyfile");

const char *const schema = "org.gnome.desktop.background";

QString runGsettings(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("gsettings"), args);
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A string key as the real `gsettings get` prints it, decoded from GVariant text.
QString gsettingsGet(const char *key)
{
    const QString text = runGsettings({QStringLiteral("get"), QString::fromLatin1(schema), QString::fromLatin1(key)});
    GVariant *v = g_variant_parse(G_VARIANT_TYPE_STRING, text.toUtf8().constData(), nullptr, nullptr, nullptr);
    EXPECT_NE(v, nullptr) << text.toStdString();
    if (!v)
        return {};
    const QString out = QString::fromUtf8(g_variant_get_string(v, nullptr));
    g_variant_unref(v);
    return out;
}

QString uri(const QString &path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString pathOf(const QString &value)
{
    return QUrl::fromEncoded(value.toUtf8()).toLocalFile();
}

QColor pixelAt(const QImage &image, QPointF point)
{
    return image.pixelColor(point.toPoint());
}

bool near(const QColor &a, const QColor &b) // JPEG moves colours a little
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

class GnomeDesktopPictureTest : public ::testing::Test
{
protected:
    // Only GNOME's own schema is visible here (the relatives' schemas, which the desktop tests
    // install, are hidden; the MIME database stays), so that a desktop whose schema is missing can be shown too. It must
    // happen before GIO first looks for schemas.
    static void SetUpTestSuite()
    {
        static QTemporaryDir data;
        const QString schemas = data.filePath(QStringLiteral("glib-2.0/schemas"));
        ASSERT_TRUE(QDir().mkpath(schemas));
        for (const char *name : {"org.gnome.desktop.background.gschema.xml", "org.gnome.desktop.enums.xml"})
            ASSERT_TRUE(QFile::copy(u"/usr/share/glib-2.0/schemas/" + QLatin1String(name), schemas + u'/' + QLatin1String(name)));
        ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {schemas}), 0);
        // gdk-pixbuf, which the backend asks whether GNOME reads a file, knows files by their
        // MIME type: the MIME database stays visible.
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"), data.filePath(QStringLiteral("mime"))));
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    }
    void SetUp() override { ASSERT_TRUE(keyfileBackend); }

    QTemporaryDir pictures;
    GnomeDesktopPicture desktop{GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome")};
    const ScreenInfo panel = FakeScreenSource::builtIn();
    const ScreenInfo external = FakeScreenSource::external();
};

} // namespace

TEST_F(GnomeDesktopPictureTest, OneScreenGetsTheFileItself)
{
    ScopedFakeScreens screens({panel});
    const QString file = writePicture(pictures.filePath(QStringLiteral("one.png")), Qt::red);
    ASSERT_TRUE(set(desktop, panel, file));
    EXPECT_EQ(gsettingsGet("picture-uri"), uri(file));
    EXPECT_EQ(gsettingsGet("picture-uri-dark"), uri(file));
    EXPECT_EQ(gsettingsGet("picture-options"), QStringLiteral("zoom"));
    EXPECT_EQ(desktop.current(panel), file);
}

TEST_F(GnomeDesktopPictureTest, DifferentPicturesPerScreenAreComposedIntoTheCache)
{
    ScopedFakeScreens screens;
    const QString red = writePicture(pictures.filePath(QStringLiteral("red.png")), Qt::red, {400, 300});
    const QString blue = writePicture(pictures.filePath(QStringLiteral("blue.png")), Qt::blue, {300, 400});
    const QString green = writePicture(pictures.filePath(QStringLiteral("green.png")), Qt::green);
    ASSERT_TRUE(set(desktop, panel, red));
    ASSERT_TRUE(set(desktop, external, blue));

    EXPECT_EQ(gsettingsGet("picture-options"), QStringLiteral("spanned"));
    const QString composed = pathOf(gsettingsGet("picture-uri"));
    EXPECT_EQ(gsettingsGet("picture-uri-dark"), uri(composed));
    EXPECT_EQ(QFileInfo(composed).absolutePath(), AppPaths::cacheDir());
    EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files).size(), 3) << "nothing written into the picture folder";

    // Both screens at scale 2, side by side with their tops aligned: 3432 x 1080 points.
    const QImage image(composed);
    ASSERT_EQ(image.size(), QSize(6864, 2160));
    EXPECT_TRUE(near(pixelAt(image, {1512, 982}), Qt::red));      // the panel's centre
    EXPECT_TRUE(near(pixelAt(image, {4944, 1080}), Qt::blue));    // the external display's centre
    EXPECT_TRUE(near(pixelAt(image, {1512, 2100}), Qt::black));   // below the panel: no screen
    EXPECT_EQ(desktop.current(panel), red);
    EXPECT_EQ(desktop.current(external), blue);

    // The next picture goes under the other name, so that GNOME sees a new value.
    ASSERT_TRUE(set(desktop, external, green));
    const QString next = pathOf(gsettingsGet("picture-uri"));
    EXPECT_NE(next, composed);
    EXPECT_EQ(QFileInfo(next).absolutePath(), AppPaths::cacheDir());
    EXPECT_TRUE(near(pixelAt(QImage(next), {4944, 1080}), Qt::green));
    EXPECT_EQ(desktop.current(panel), red);
    EXPECT_EQ(desktop.current(external), green);

    // One file on every screen again: the file itself, no composing.
    ASSERT_TRUE(set(desktop, external, red));
    EXPECT_EQ(gsettingsGet("picture-uri"), uri(red));
    EXPECT_EQ(gsettingsGet("picture-options"), QStringLiteral("zoom"));
}

TEST_F(GnomeDesktopPictureTest, ARewrittenFileIsShownThroughANewValue)
{
    ScopedFakeScreens screens({panel});
    const QString file = writePicture(pictures.filePath(QStringLiteral("same.png")), Qt::red);
    ASSERT_TRUE(set(desktop, panel, file));
    writePicture(file, Qt::yellow);
    ASSERT_TRUE(set(desktop, panel, file));

    const QString shown = pathOf(gsettingsGet("picture-uri"));
    EXPECT_NE(shown, file);
    EXPECT_EQ(QFileInfo(shown).absolutePath(), AppPaths::cacheDir());
    EXPECT_EQ(QImage(shown).pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(desktop.current(panel), file);

    ASSERT_TRUE(set(desktop, panel, file));
    EXPECT_EQ(gsettingsGet("picture-uri"), uri(file));
}

TEST_F(GnomeDesktopPictureTest, ScreensWeDidNotSetKeepTheDesktopsPicture)
{
    ScopedFakeScreens screens;
    const QString theirs = writePicture(pictures.filePath(QStringLiteral("theirs.png")), Qt::yellow);
    const QString ours = writePicture(pictures.filePath(QStringLiteral("ours.png")), Qt::red);
    // Another program (GNOME's own settings) chose a picture.
    GSettings *settings = g_settings_new(schema);
    g_settings_set_string(settings, "picture-uri", uri(theirs).toUtf8().constData());
    g_settings_sync();
    g_object_unref(settings);
    EXPECT_EQ(gsettingsGet("picture-uri"), uri(theirs));
    EXPECT_EQ(desktop.current(external), theirs);

    ASSERT_TRUE(set(desktop, panel, ours));
    const QImage image(pathOf(gsettingsGet("picture-uri")));
    EXPECT_TRUE(near(pixelAt(image, {1512, 982}), Qt::red));
    EXPECT_TRUE(near(pixelAt(image, {4944, 1080}), Qt::yellow));
    EXPECT_EQ(desktop.current(panel), ours);
    EXPECT_EQ(desktop.current(external), theirs);
}

TEST_F(GnomeDesktopPictureTest, HostileNamesReachGSettingsAsData)
{
    ScopedFakeScreens screens({panel});
    for (const QString &name : hostileFileNames()) {
        const QString file = writePicture(pictures.filePath(name), Qt::blue);
        ASSERT_TRUE(set(desktop, panel, file)) << name.toStdString();
        EXPECT_EQ(pathOf(gsettingsGet("picture-uri")), file);
        EXPECT_EQ(desktop.current(panel), file);
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

TEST_F(GnomeDesktopPictureTest, RefusedFilesChangeNothing)
{
    ScopedFakeScreens screens({panel});
    const QString good = writePicture(pictures.filePath(QStringLiteral("good.png")), Qt::red);
    ASSERT_TRUE(set(desktop, panel, good));
    QString error;
    EXPECT_FALSE(set(desktop, panel, pictures.filePath(QStringLiteral("missing.png")), &error));
    EXPECT_TRUE(error.contains(u"does not exist")) << error.toStdString();
    EXPECT_EQ(gsettingsGet("picture-uri"), uri(good));
    EXPECT_EQ(desktop.current(panel), good);

    // A file that has to be composed must decode.
    screens.source.setScreens({panel, external});
    QFile text(pictures.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_FALSE(set(desktop, external, text.fileName(), &error));
    EXPECT_TRUE(error.contains(u"cannot be decoded")) << error.toStdString();
    EXPECT_EQ(gsettingsGet("picture-uri"), uri(good));
    EXPECT_EQ(desktop.current(panel), good);
}

// The relatives write their own schemas, and say so when theirs is not installed.
TEST_F(GnomeDesktopPictureTest, RelativesNeedTheirSchema)
{
    ScopedFakeScreens screens({panel});
    const QString file = writePicture(pictures.filePath(QStringLiteral("p.png")), Qt::red);
    const struct { GnomeDesktopPicture::Flavour flavour; const char *schema; } cases[] = {
        {GnomeDesktopPicture::Flavour::Cinnamon, "org.cinnamon.desktop.background"},
        {GnomeDesktopPicture::Flavour::Mate, "org.mate.background"},
    };
    for (const auto &c : cases) {
        GnomeDesktopPicture relative(c.flavour, QStringLiteral("relative"));
        EXPECT_EQ(relative.schemaId(), QLatin1String(c.schema));
        QString error;
        EXPECT_FALSE(set(relative, panel, file, &error));
        EXPECT_EQ(error, QStringLiteral("the GSettings schema %1 is not installed").arg(QLatin1String(c.schema)));
        EXPECT_EQ(relative.current(panel), std::nullopt);
    }
}
