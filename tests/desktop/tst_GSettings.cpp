// test-options: xvfb monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=300
#include "DesktopLayoutFollower.h"
#include "DesktopTestKit.h"
#include "Dispatch.h"
#include "FakeScreenSource.h"
#include "GnomeDesktopPicture.h"
#include "ScreenSource.h"
#include "SerialQueue.h"

#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUrl>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

using namespace DesktopTestKit;

namespace {

// The real dconf service (started by the session bus), never GIO's memory or key-file backends.
const bool dconfBackend = qputenv("GSETTINGS_BACKEND", "dconf");

struct Flavour
{
    const char *backend; // as DesktopPicture::create() names it
    const char *schema;
    const char *key;
    bool isUri;
    const char *darkKey;
};

const Flavour flavours[] = {
    {"gnome", "org.gnome.desktop.background", "picture-uri", true, "picture-uri-dark"},
    {"cinnamon", "org.cinnamon.desktop.background", "picture-uri", true, nullptr},
    {"mate", "org.mate.background", "picture-filename", false, nullptr},
};

// A string key as `gsettings get` prints it, decoded from GVariant text.
QString gsettingsGet(const char *schema, const char *key)
{
    const ProgramRun r = run(QStringLiteral("gsettings"), {QStringLiteral("get"), QString::fromLatin1(schema), QString::fromLatin1(key)});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    GVariant *v = g_variant_parse(G_VARIANT_TYPE_STRING, r.out.trimmed().constData(), nullptr, nullptr, nullptr);
    EXPECT_NE(v, nullptr) << r.out.toStdString();
    if (!v)
        return {};
    const QString out = QString::fromUtf8(g_variant_get_string(v, nullptr));
    g_variant_unref(v);
    return out;
}

QString fileNamed(const Flavour &f, const QString &value)
{
    return f.isUri ? QUrl::fromEncoded(value.toUtf8()).toLocalFile() : value;
}

// The picture as the desktops' own loader, gdk-pixbuf, decodes it (at its full size).
QImage decodedByGdkPixbuf(const QString &file)
{
    const QSize size = QImageReader(file).size();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("decoded.png"));
    const ProgramRun r = run(QStringLiteral("gdk-pixbuf-thumbnailer"),
                             {QStringLiteral("-s"), QString::number(std::max(size.width(), size.height())), file, png});
    EXPECT_EQ(r.code, 0) << file.toStdString() << ": " << r.err.toStdString();
    return QImage(png);
}

class GSettingsDesktops : public ::testing::TestWithParam<Flavour>
{
};

} // namespace

TEST_P(GSettingsDesktops, TheKeysNameAPictureTheDesktopDecodes)
{
    const Flavour f = GetParam();
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    const ScreenInfo &laptop = screens[0];
    const ScreenInfo &external = screens[1];
    ASSERT_EQ(laptop.geometry, QRect(0, 0, 1280, 800));
    ASSERT_EQ(external.geometry, QRect(1280, 0, 640, 480));

    const auto desktop = DesktopPicture::create(QString::fromLatin1(f.backend));
    QTemporaryDir dir;
    const QString first = writePicture(dir.filePath(QStringLiteral("it's \"one\"; $HOME.png")), colour(0), QSize(400, 250));
    const QString second = writePicture(dir.filePath(QStringLiteral("two.png")), colour(1), QSize(400, 300));
    QString error;

    // One picture on every screen: the key names it, and the desktop zooms it.
    ASSERT_TRUE(set(*desktop, laptop, first, &error)) << error.toStdString();
    ASSERT_TRUE(set(*desktop, external, first, &error)) << error.toStdString();
    const QString shown = fileNamed(f, gsettingsGet(f.schema, f.key));
    EXPECT_EQ(gsettingsGet(f.schema, "picture-options"), QStringLiteral("zoom"));
    QImage decoded = decodedByGdkPixbuf(shown);
    EXPECT_TRUE(shows(decoded, decoded.rect(), colour(0))) << shown.toStdString() << ": " << describe(decoded, decoded.rect());
    if (f.darkKey) {
        EXPECT_EQ(gsettingsGet(f.schema, f.darkKey), gsettingsGet(f.schema, f.key));
    }

    // A picture of its own on the external screen: one spanned picture across both monitors.
    ASSERT_TRUE(set(*desktop, external, second, &error)) << error.toStdString();
    EXPECT_EQ(gsettingsGet(f.schema, "picture-options"), QStringLiteral("spanned"));
    const QString spanned = fileNamed(f, gsettingsGet(f.schema, f.key));
    EXPECT_TRUE(spanned.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + u"/orvane/")) << spanned.toStdString();
    decoded = decodedByGdkPixbuf(spanned);
    ASSERT_EQ(decoded.size(), QSize(1920, 800));
    EXPECT_TRUE(shows(decoded, laptop.geometry, colour(0))) << describe(decoded, laptop.geometry);
    EXPECT_TRUE(shows(decoded, external.geometry, colour(1))) << describe(decoded, external.geometry);
    EXPECT_TRUE(shows(decoded, QRect(1280, 480, 640, 320), Qt::black)) << describe(decoded, QRect(1280, 480, 640, 320));
    if (f.darkKey) {
        EXPECT_EQ(gsettingsGet(f.schema, f.darkKey), gsettingsGet(f.schema, f.key));
    }

    // Each screen reads back its own file.
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop->current(laptop); }), first);
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop->current(external); }), second);

    // The values went through the dconf service into the user's database.
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/dconf/user"));
}

// GNOME Shell keeps the pictures it loaded by their path: a name it was handed once must never
// come back with other content, or the shell shows what it kept (the picture before the last).
// Spanned and single pictures in turn, as sets one after the other bring them.
TEST_P(GSettingsDesktops, ANameHandedToTheDesktopNeverGetsOtherContent)
{
    const Flavour f = GetParam();
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    const ScreenInfo &laptop = screens[0];
    const ScreenInfo &external = screens[1];
    const auto desktop = DesktopPicture::create(QString::fromLatin1(f.backend));
    QTemporaryDir dir;
    const QString one = writePicture(dir.filePath(QStringLiteral("one.png")), colour(0), QSize(400, 250));
    const QString two = writePicture(dir.filePath(QStringLiteral("two.png")), colour(1), QSize(400, 300));
    const QString three = writePicture(dir.filePath(QStringLiteral("three.png")), colour(2), QSize(400, 300));
    const struct
    {
        const ScreenInfo &screen;
        QString file;
        QColor laptop, external; // what each screen's part of the handed picture shows after it
    } sets[] = {
        {laptop, one, colour(0), QColor()}, // the other screen keeps the desktop's own picture
        {external, one, colour(0), colour(0)},
        {external, two, colour(0), colour(1)},
        {laptop, three, colour(2), colour(1)},
        {external, one, colour(2), colour(0)},
        {laptop, one, colour(0), colour(0)},
        {external, three, colour(0), colour(2)},
    };
    QHash<QString, QByteArray> contentOf; // every name handed so far, with what it held then
    for (const auto &step : sets) {
        QString error;
        ASSERT_TRUE(set(*desktop, step.screen, step.file, &error)) << error.toStdString();
        const QString handed = fileNamed(f, gsettingsGet(f.schema, f.key));
        QFile file(handed);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << handed.toStdString();
        const QByteArray content = file.readAll();
        const QString name = QFileInfo(handed).fileName();
        EXPECT_TRUE(!contentOf.contains(handed) || contentOf.value(handed) == content)
            << name.toStdString() << " was handed over before with other content";
        contentOf.insert(handed, content);

        const bool spanned = gsettingsGet(f.schema, "picture-options") == u"spanned";
        const QImage decoded = QImage::fromData(content);
        const QRect laptopPart = spanned ? laptop.geometry : decoded.rect();
        const QRect externalPart = spanned ? external.geometry : decoded.rect();
        EXPECT_TRUE(shows(decoded, laptopPart, step.laptop)) << name.toStdString() << ": " << describe(decoded, laptopPart);
        if (step.external.isValid()) {
            EXPECT_TRUE(shows(decoded, externalPart, step.external)) << name.toStdString() << ": " << describe(decoded, externalPart);
        }
    }
    // Of the pictures composed for the desktop, only the one it shows stays in the cache folder.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + u"/orvane/";
    const QString shown = fileNamed(f, gsettingsGet(f.schema, f.key));
    for (auto it = contentOf.cbegin(); it != contentOf.cend(); ++it) {
        if (it.key() != shown && it.key().startsWith(cache)) {
            EXPECT_FALSE(QFile::exists(it.key())) << "left behind: " << it.key().toStdString();
        }
    }
}

// Notch-free variants and imported pictures can be HEIF, which gdk-pixbuf reads only with a loader
// many installs lack (this machine has none): the key must still name a file it decodes.
TEST_P(GSettingsDesktops, AHeifPictureReachesTheDesktopAsOneItDecodes)
{
    const Flavour f = GetParam();
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    QTemporaryDir dir;
    const QString heif = writeHeif(dir.filePath(QStringLiteral("variant.heic")), colour(4));

    const auto desktop = DesktopPicture::create(QString::fromLatin1(f.backend));
    QString error;
    for (const ScreenInfo &s : screens)
        ASSERT_TRUE(set(*desktop, s, heif, &error)) << error.toStdString();
    const QString shown = fileNamed(f, gsettingsGet(f.schema, f.key));
    const QImage decoded = decodedByGdkPixbuf(shown);
    EXPECT_TRUE(shows(decoded, decoded.rect(), colour(4))) << shown.toStdString() << ": " << describe(decoded, decoded.rect());
    for (const ScreenInfo &s : screens)
        EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop->current(s); }), heif);
}

// Mutter settles its monitors after Orvane started and may have set one picture per screen (at
// login): the spanned picture made for the old layout is made again for the new one, each screen
// keeping its own file, as long as the desktop still shows our picture.
TEST_P(GSettingsDesktops, TheSpannedPictureFollowsTheScreensLayout)
{
    const Flavour f = GetParam();
    const QList<ScreenInfo> before = ScreenSource::shared()->screens();
    ASSERT_EQ(before.size(), 2);
    const auto placed = [](ScreenInfo s, const QString &id, const QRect &pixels) {
        s.id = id;
        s.geometry = s.pixelGeometry = pixels;
        s.pixelSize = pixels.size();
        return s;
    };
    const ScreenInfo laptop = before[0];
    const ScreenInfo external = before[1];
    const ScreenInfo movedExternal = placed(external, external.id, QRect(320, 800, 800, 600));
    const ScreenInfo unknown = placed(external, QStringLiteral("DP-2"), QRect(1920, 0, 640, 480));
    ScreenInfo panelMoved = laptop; // what a panel appearing changes, and the order
    panelMoved.visibleFrame = panelMoved.frame.adjusted(0, 32, 0, 0);

    const struct
    {
        const char *label;
        QList<ScreenInfo> after;
        bool userSetsPicture; // another picture was set after ours
        bool oneForAll;       // both screens were given the first picture
        const char *options;  // nullptr: nothing may be rewritten
        QList<std::pair<QRect, QColor>> parts; // of the picture shown after (a null rect: all of it)
    } cases[] = {
        {"the external display moves below and grows", {laptop, movedExternal}, false, false, "spanned",
         {{laptop.geometry, colour(0)}, {movedExternal.geometry, colour(1)}, {QRect(0, 800, 320, 600), Qt::black}}},
        {"a display the record does not know arrives", {laptop, external, unknown}, false, false, "spanned",
         {{laptop.geometry, colour(0)}, {external.geometry, colour(1)}, {unknown.geometry, Qt::black}}},
        {"the external display goes", {laptop}, false, false, "zoom", {{QRect(), colour(0)}}},
        // The desktop shows one file on every screen by itself, the new one too.
        {"one picture everywhere, and a display arrives", {laptop, external, unknown}, false, true, nullptr, {}},
        {"the same layout again, work area and order changed", {external, panelMoved}, false, false, nullptr, {}},
        {"the user set a picture since", {laptop, movedExternal}, true, false, nullptr, {}},
    };
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + u"/orvane";
    const QString record = cache + u"/desktop-pictures-" + QLatin1String(f.schema) + u".json";
    const auto contentOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTemporaryDir dir;
    const QString first = writePicture(dir.filePath(QStringLiteral("first.png")), colour(0), QSize(400, 250));
    const QString second = writePicture(dir.filePath(QStringLiteral("second.png")), colour(1), QSize(400, 300));
    const QString users = writePicture(dir.filePath(QStringLiteral("users.png")), colour(2), QSize(400, 300));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ScopedFakeScreens screens(before);
        const auto desktop = DesktopPicture::create(QString::fromLatin1(f.backend));
        QString error;
        ASSERT_TRUE(set(*desktop, laptop, first, &error)) << error.toStdString();
        ASSERT_TRUE(set(*desktop, external, c.oneForAll ? first : second, &error)) << error.toStdString();
        ASSERT_EQ(gsettingsGet(f.schema, "picture-options"), QLatin1String(c.oneForAll ? "zoom" : "spanned"));
        if (c.userSetsPicture) {
            const QString value = f.isUri ? QString::fromUtf8(QUrl::fromLocalFile(users).toEncoded()) : users;
            const ProgramRun r = run(QStringLiteral("gsettings"), {QStringLiteral("set"), QString::fromLatin1(f.schema),
                                                                   QString::fromLatin1(f.key), value});
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
        }
        const QString valueBefore = gsettingsGet(f.schema, f.key);
        const QString optionsBefore = gsettingsGet(f.schema, "picture-options");
        const QStringList cacheBefore = QDir(cache).entryList(QDir::Files, QDir::Name);
        const QByteArray recordBefore = contentOf(record);

        SerialQueue queue;
        DesktopLayoutFollower follower(&screens.source, desktop.get(), queue);
        screens.source.setScreens(c.after);
        Dispatch::waitForWorkers();

        if (!c.options) {
            EXPECT_EQ(gsettingsGet(f.schema, f.key), valueBefore);
            EXPECT_EQ(gsettingsGet(f.schema, "picture-options"), optionsBefore);
            EXPECT_EQ(QDir(cache).entryList(QDir::Files, QDir::Name), cacheBefore);
            EXPECT_EQ(contentOf(record), recordBefore);
            continue;
        }
        const QString shown = fileNamed(f, gsettingsGet(f.schema, f.key));
        EXPECT_NE(gsettingsGet(f.schema, f.key), valueBefore);
        EXPECT_EQ(gsettingsGet(f.schema, "picture-options"), QString::fromLatin1(c.options));
        const QImage decoded = decodedByGdkPixbuf(shown);
        for (const auto &[part, tint] : c.parts) {
            const QRect rect = part.isNull() ? decoded.rect() : part;
            EXPECT_TRUE(shows(decoded, rect, tint)) << shown.toStdString() << ": " << describe(decoded, rect);
        }
        // Each screen still reads back its own file; the picture shown before is gone.
        for (const ScreenInfo &s : c.after) {
            const std::optional<QString> expected = s.id == laptop.id ? std::optional(first)
                : s.id == external.id                                 ? std::optional(second)
                                                                      : std::nullopt;
            EXPECT_EQ(current(*desktop, s), expected) << s.id.toStdString();
        }
        EXPECT_FALSE(QFile::exists(fileNamed(f, valueBefore)));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsDesktops, ::testing::ValuesIn(flavours),
                         [](const auto &info) { return std::string(info.param.backend); });
