#include "QtPrinters.h"
#include "FakeDBusService.h"
#include "FakeScreenSource.h"
#include "KdeDesktopPicture.h"
#include "PlatformTestUtil.h"

#include <QJSEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Plasma's scripting API, as much of it as a wallpaper script touches: three desktops (two
// activities on the first screen, one on the second), each with its own configuration.
const char *const plasmaApi = R"JS(
var screens = [{x: 0, y: 0, width: 1512, height: 982}, {x: 1512, y: 0, width: 1920, height: 1080}];
var writes = [];
var output = [];
function Desktop(screen) { this.screen = screen; this.wallpaperPlugin = "org.kde.color"; this.currentConfigGroup = []; this.config = {}; }
Desktop.prototype.writeConfig = function (key, value) {
    var k = this.currentConfigGroup.join("/") + "/" + key;
    this.config[k] = value;
    writes.push([this.screen, k, value]);
};
Desktop.prototype.readConfig = function (key) {
    var v = this.config[this.currentConfigGroup.join("/") + "/" + key];
    return v === undefined ? "" : v;
};
var all = [new Desktop(0), new Desktop(0), new Desktop(1)];
function desktops() { return all; }
function screenGeometry(i) { return screens[i] || {x: -1, y: -1, width: 0, height: 0}; }
function print(text) { output.push(String(text)); }
)JS";

// One plasmashell for the life of a test: the service gets the org.kde.plasmashell name and the
// /PlasmaShell path, and every message it hands over goes to evaluate().
class FakePlasmaShell
{
public:
    FakePlasmaShell()
        : service(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                  [this](const QDBusMessage &m) { return evaluate(m); })
    {
        // The API script runs once at construction, so each shell starts with the three default
        // desktops and an empty writes array; tests change screens or all afterwards by evaluating
        // more script in the same engine.
        engine.evaluate(QString::fromUtf8(plasmaApi));
    }

    // The writes the scripts made so far: [screen, key, value].
    QVariantList writes() { return engine.globalObject().property(QStringLiteral("writes")).toVariant().toList(); }
    // One entry per script that ran without error, holding that script's print() lines joined by
    // newlines; a failed script adds nothing.
    QStringList outputs;
    // Declared before service, so the engine exists before the service can call evaluate(), and it
    // is destroyed after the service.
    QJSEngine engine;
    FakeDBusService service;

private:
    // Runs the call's first argument as script. The output array is replaced first so the reply
    // carries only this script's prints. A script error becomes a D-Bus error reply whose message
    // is the error text; otherwise the joined prints are both recorded and returned.
    QDBusMessage evaluate(const QDBusMessage &call)
    {
        engine.globalObject().setProperty(QStringLiteral("output"), engine.newArray());
        // With no arguments, value(0) yields an empty variant, so an empty script is evaluated.
        const QJSValue result = engine.evaluate(call.arguments().value(0).toString());
        if (result.isError())
            return call.createErrorReply(QStringLiteral("org.kde.plasmashell.error"), result.toString());
        const QString out = engine.globalObject().property(QStringLiteral("output")).toVariant().toStringList().join(u'\n');
        outputs << out;
        return call.createReply(out);
    }
};

// Only the id and the position count here; the fixed 100x100 size matches neither Plasma screen,
// so a test passes only if the backend finds the screen some way other than by an exact size
// match.
ScreenInfo screenAt(const char *id, int x, int y)
{
    ScreenInfo s;
    s.id = QString::fromLatin1(id);
    s.geometry = QRect(x, y, 100, 100);
    return s;
}

// The percent-encoded file URL the tests expect in the Image key; a space in the path, for
// example, becomes %20.
QString url(const QString &path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// writeConfig records the config group entries joined by "/" and then the key, so this value
// appears only when a script writes Image with the group set to Wallpaper, org.kde.image, General.
const QString imageKey = QStringLiteral("Wallpaper/org.kde.image/General/Image");

} // namespace

TEST(KdeDesktopPicture, SetsTheImageOfEveryDesktopOnTheScreen)
{
    FakePlasmaShell plasma;
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    KdeDesktopPicture desktop;
    ASSERT_TRUE(set(desktop, screenAt("eDP-1", 0, 0), file));

    ASSERT_EQ(plasma.service.messages.size(), 1);
    const QDBusMessage call = plasma.service.messages[0];
    EXPECT_EQ(call.type(), QDBusMessage::MethodCallMessage);
    EXPECT_EQ(call.path(), QStringLiteral("/PlasmaShell"));
    EXPECT_EQ(call.interface(), QStringLiteral("org.kde.PlasmaShell"));
    EXPECT_EQ(call.member(), QStringLiteral("evaluateScript"));
    EXPECT_EQ(call.signature(), QStringLiteral("s"));
    EXPECT_EQ(plasma.writes(), (QVariantList{QVariantList{0, imageKey, url(file)}, QVariantList{0, imageKey, url(file)}}));
    EXPECT_EQ(plasma.engine.evaluate(QStringLiteral("all.map(function (d) { return d.wallpaperPlugin; })")).toVariant().toStringList(),
              (QStringList{QStringLiteral("org.kde.image"), QStringLiteral("org.kde.image"), QStringLiteral("org.kde.color")}));
    EXPECT_EQ(current(desktop, screenAt("eDP-1", 0, 0)), file);
    EXPECT_EQ(current(desktop, screenAt("HDMI-1", 1512, 0)), std::nullopt);
}

// Plasma numbers and places its screens itself; under display scaling its positions are not Qt's.
TEST(KdeDesktopPicture, FindsOurScreenByPlasmasOwnGeometry)
{
    // One layout and the Plasma screen number every write must go to.
    struct Case
    {
        const char *layout; // Plasma's screens and desktops
        ScreenInfo target;
        int plasmaScreen;
    };
    const ScreenInfo panel = FakeScreenSource::builtIn();     // 0,0 1512x982
    const ScreenInfo external = FakeScreenSource::external(); // 1512,0 1920x1080
    // The first two cases shrink the panel to 756x491, so the external display starts at x 756 in
    // Plasma but at 1512 in Qt, and the expected screen is 1 for the external display and 0 for
    // the panel. The next two reverse Plasma's order. The last case has one 3432-wide screen (1512
    // + 1920) with a single desktop, so the external display maps to screen 0.
    const QList<Case> cases = {
        {"screens = [{x: 0, y: 0, width: 756, height: 491}, {x: 756, y: 0, width: 1920, height: 1080}]", external, 1},
        {"screens = [{x: 0, y: 0, width: 756, height: 491}, {x: 756, y: 0, width: 1920, height: 1080}]", panel, 0},
        {"screens = [{x: 1512, y: 0, width: 1920, height: 1080}, {x: 0, y: 0, width: 1512, height: 982}]", panel, 1},
        {"screens = [{x: 756, y: 0, width: 1920, height: 1080}, {x: 0, y: 0, width: 756, height: 491}]", external, 0},
        {"screens = [{x: 0, y: 0, width: 3432, height: 1080}]; all = [new Desktop(0)]", external, 0},
    };
    ScopedFakeScreens screens;
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    for (const Case &c : cases) {
        // A fresh shell for each case, so one case's layout and writes can't carry into the next.
        FakePlasmaShell plasma;
        plasma.engine.evaluate(QString::fromLatin1(c.layout));
        KdeDesktopPicture desktop;
        QString error;
        ASSERT_TRUE(set(desktop, c.target, file, &error)) << c.layout << ": " << error.toStdString();
        const QVariantList writes = plasma.writes();
        ASSERT_FALSE(writes.isEmpty());
        // Every write must name the expected screen; writing to any other screen at all fails the
        // case.
        for (const QVariant &w : writes)
            EXPECT_EQ(w.toList().value(0).toInt(), c.plasmaScreen) << c.layout << " " << c.target.id.toStdString();
        EXPECT_EQ(current(desktop, c.target), file);
    }
}

// Setting the same file again must leave a change behind: the first set writes the URL once
// (screen 1 has one desktop), and the second writes an empty Image and then the URL again, giving
// three writes in all.
TEST(KdeDesktopPicture, ARewrittenFileIsSetThroughAChange)
{
    FakePlasmaShell plasma;
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    KdeDesktopPicture desktop;
    const ScreenInfo external = screenAt("HDMI-1", 1512, 0);
    ASSERT_TRUE(set(desktop, external, file));
    ASSERT_TRUE(set(desktop, external, file));
    EXPECT_EQ(plasma.writes(), (QVariantList{QVariantList{1, imageKey, url(file)}, QVariantList{1, imageKey, QString()},
                                             QVariantList{1, imageKey, url(file)}}));
}

// The first attempt runs before any FakePlasmaShell exists, so nothing answers on the bus. The
// second is made against a running shell with a screen at 5000,0 that matches no Plasma screen;
// the error names the screen and nothing is written. The same desktop and error string serve both
// attempts.
TEST(KdeDesktopPicture, FailuresAreReported)
{
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    KdeDesktopPicture desktop;
    QString error;
    EXPECT_FALSE(set(desktop, screenAt("eDP-1", 0, 0), file, &error)); // Plasma is not running
    EXPECT_TRUE(error.startsWith(u"Plasma refused the script")) << error.toStdString();

    FakePlasmaShell plasma;
    EXPECT_FALSE(set(desktop, screenAt("DP-9", 5000, 0), file, &error));
    EXPECT_EQ(error, QStringLiteral("Plasma has no desktop on screen DP-9"));
    EXPECT_TRUE(plasma.writes().isEmpty());
}

// Writes and outputs are reset for each name, so every iteration checks only its own call. The
// reply must be exactly "2", the same as the number of desktops written, and the two writes must
// hold the encoded URL unchanged.
TEST(KdeDesktopPicture, HostileNamesStayInsideTheStringLiteral)
{
    FakePlasmaShell plasma;
    QTemporaryDir dir;
    KdeDesktopPicture desktop;
    const ScreenInfo panel = screenAt("eDP-1", 0, 0);
    for (const QString &name : hostileFileNames()) {
        const QString file = writePicture(dir.filePath(name), Qt::blue);
        plasma.engine.evaluate(QStringLiteral("writes = []"));
        plasma.outputs.clear();
        ASSERT_TRUE(set(desktop, panel, file)) << name.toStdString();
        EXPECT_EQ(plasma.writes(), (QVariantList{QVariantList{0, imageKey, url(file)}, QVariantList{0, imageKey, url(file)}}))
            << name.toStdString();
        EXPECT_EQ(plasma.outputs, QStringList{QStringLiteral("2")}) << name.toStdString();
        EXPECT_EQ(current(desktop, panel), file);
    }
    // The literal holds any text, not only URLs.
    for (const QString &text : hostileFileNames()) {
        // javaScriptString yields source text for a literal; evaluating that text must raise no
        // error and give back the input exactly.
        const QJSValue v = plasma.engine.evaluate(KdeDesktopPicture::javaScriptString(text));
        EXPECT_FALSE(v.isError()) << text.toStdString();
        EXPECT_EQ(v.toString(), text);
    }
}
