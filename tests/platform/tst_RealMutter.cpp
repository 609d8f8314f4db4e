// test-options: xvfb monitors=Meta-0:800x480+0+0,Meta-1:800x600+800+0 timeout=180
// GNOME's own compositor, mutter, headless with two virtual monitors on the test's session bus:
// a 1600x960 panel at 2x and an 800x600 display at 1x. X here shows them as XWayland would under
// Mutter's logical layout (800x480 and 800x600 side by side), so Qt alone sees two 1x screens.
#include "GnomeBackgroundProbe.h"
#include "QtPrinters.h"
#include "AppPaths.h"
#include "Env.h"
#include "GnomeDesktopPicture.h"
#include "HeadlessMutter.h"
#include "MutterDisplayConfig.h"
#include "NotchImage.h"
#include "PlatformTestUtil.h"
#include "QtScreenSource.h"
#include "Shared.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

using GnomeBackgroundProbe::named;
using GnomeBackgroundProbe::near;

// GSettings (ours and mutter's) keeps its values in a key file inside the test's XDG_CONFIG_HOME.
const bool keyfileBackend = qputenv("GSETTINGS_BACKEND", "keyfile");

// Runs `gdbus call` on Mutter's display configuration; false (with its errors) when it fails.
QString gdbus(const QStringList &args, bool *ok = nullptr, QString *errors = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                                 QString::fromLatin1(MutterDisplayConfig::service), QStringLiteral("--object-path"),
                                                 QString::fromLatin1(MutterDisplayConfig::path)}
                                         + args);
    const bool done = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool gdbus(const QStringList &args, QString *errors)
{
    bool ok = false;
    gdbus(args, &ok, errors);
    return ok;
}

QString method(const char *name)
{
    return QString::fromLatin1(MutterDisplayConfig::interface) + u'.' + QLatin1String(name);
}

// Mutter's own way to change its monitors (what GNOME's display settings call). The change is
// based on the configuration's serial; one that moved on meanwhile is read again.
void applyMonitors(double panelScale, int externalX, uint layoutMode)
{
    const QString monitors = QStringLiteral("[(0, 0, %1, 0, true, [('Meta-0', '1600x960@60.000', @a{sv} {})]), "
                                            "(%2, 0, 1.0, 0, false, [('Meta-1', '800x600@60.000', @a{sv} {})])]")
                                 .arg(panelScale, 0, 'f', 1)
                                 .arg(externalX);
    QString errors;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString state = gdbus({QStringLiteral("--method"), method("GetCurrentState")});
        const QString serial = QRegularExpression(QStringLiteral(R"(^\(uint32 (\d+),)")).match(state).captured(1);
        if (serial.isEmpty())
            continue;
        if (gdbus({QStringLiteral("--method"), method("ApplyMonitorsConfig"), serial, QStringLiteral("1"), monitors,
                   QStringLiteral("{'layout-mode': <uint32 %1>}").arg(layoutMode)},
                  &errors))
            return;
    }
    ADD_FAILURE() << "mutter refused the configuration: " << errors.toStdString();
}

// Mixed scales in a logical layout are still an experiment in mutter 43.
void allowMixedScales()
{
    GSettings *settings = g_settings_new("org.gnome.mutter");
    const gchar *features[] = {"scale-monitor-framebuffer", nullptr};
    g_settings_set_strv(settings, "experimental-features", features);
    g_settings_sync();
    g_object_unref(settings);
}

} // namespace

TEST(RealMutter, ScreensAndGnomesSpannedPictureFollowMutter)
{
    ASSERT_TRUE(keyfileBackend);
    allowMixedScales();
    HeadlessMutter mutter({QStringLiteral("1600x960"), QStringLiteral("800x600")});
    ASSERT_TRUE(mutter.waitUntilReady()) << mutter.output();
    QtScreenSource source;
    Shared<ScreenSource>::replace(&source);
    QTemporaryDir pictures;
    const QString red = writePicture(pictures.filePath(QStringLiteral("red.png")), Qt::red, {400, 250});
    const QString blue = writePicture(pictures.filePath(QStringLiteral("blue.png")), Qt::blue, {400, 300});

    const struct
    {
        const char *label;
        uint layoutMode;
        int externalX; // in the layout's units
        QRect externalPixels;
        QRectF externalFrame;
        QSize canvas;
        QPoint externalCentre, offScreen;
    } cases[] = {
        {"logical layout (Wayland)", 1, 800, {1600, 0, 1600, 1200}, {800, -120, 800, 600}, {3200, 1200}, {2400, 600}, {800, 1100}},
        {"physical layout (X11)", 2, 1600, {1600, 0, 800, 600}, {800, -120, 800, 600}, {2400, 960}, {2000, 300}, {2000, 800}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        applyMonitors(2.0, c.externalX, c.layoutMode);
        // Mutter announces the change with MonitorsChanged; the snapshot follows.
        ASSERT_TRUE(waitUntil([&] {
            const QList<ScreenInfo> now = source.screens();
            return named(now, "Meta-0").backingScale == 2 && named(now, "Meta-1").pixelGeometry == c.externalPixels;
        }, 20000)) << mutter.output();
        const QList<ScreenInfo> screens = source.screens();
        const ScreenInfo panel = named(screens, "Meta-0");
        const ScreenInfo external = named(screens, "Meta-1");
        EXPECT_EQ(panel.pixelGeometry, QRect(0, 0, 1600, 960));
        EXPECT_EQ(panel.backingScale, 2);
        EXPECT_EQ(external.backingScale, 1);
        EXPECT_EQ(NotchImage::pixelSize(panel), QSize(1600, 960));
        EXPECT_EQ(NotchImage::pixelSize(external), QSize(800, 600));
        if (panel.isMain) {
            EXPECT_EQ(panel.frame, QRectF(0, 0, 800, 480));
            EXPECT_EQ(external.frame, c.externalFrame);
        }

        GnomeDesktopPicture desktop(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
        ASSERT_TRUE(onWorker<bool>([&] { return desktop.set(panel, red) && desktop.set(external, blue); }));
        const QImage composed(GnomeBackgroundProbe::picture());
        ASSERT_EQ(composed.size(), c.canvas);
        EXPECT_TRUE(near(composed.pixelColor(800, 480), Qt::red));
        EXPECT_TRUE(near(composed.pixelColor(c.externalCentre), Qt::blue));
        EXPECT_TRUE(near(composed.pixelColor(c.offScreen), Qt::black));
    }
    Shared<ScreenSource>::reset();
}
