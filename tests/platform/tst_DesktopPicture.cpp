#include "QtPrinters.h"
#include "DesktopPicture.h"
#include "PlatformTestUtil.h"
#include "RecordingDesktopPicture.h"
#include "Shared.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(DesktopPicture, TheBackendFollowsTheSession)
{
    const struct { const char *forced, *swaysock, *desktop, *backend; } cases[] = {
        {"", "", "", "x11"},
        {"", "", "GNOME", "gnome"},
        {"", "", "ubuntu:GNOME", "gnome"},
        {"", "", "GNOME-Classic:GNOME", "gnome"},
        {"", "", "Unity", "gnome"},
        {"", "", "Budgie:GNOME", "budgie"},
        {"", "", "X-Cinnamon", "cinnamon"},
        {"", "", "MATE", "mate"},
        {"", "", "KDE", "kde"},
        {"", "", "XFCE", "xfce"},
        {"", "", "sway", "sway"},
        {"", "", "LXQt", "x11"},
        {"", "", "i3", "x11"},
        {"", "/run/user/1000/sway-ipc.sock", "", "sway"},
        {"", "/run/user/1000/sway-ipc.sock", "GNOME", "sway"},
        {"recording", "/run/user/1000/sway-ipc.sock", "KDE", "recording"},
        {" KDE ", "", "GNOME", "kde"},
        {"x11", "", "GNOME", "x11"},
        {"no-such-desktop", "", "XFCE", "xfce"},
    };
    for (const auto &c : cases) {
        QProcessEnvironment env;
        const auto put = [&](const char *name, const char *value) {
            if (*value)
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        put("ORVANE_DESKTOP_BACKEND", c.forced);
        put("SWAYSOCK", c.swaysock);
        put("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(DesktopPicture::backendName(env), QLatin1String(c.backend))
            << c.forced << " | " << c.swaysock << " | " << c.desktop;
    }
    for (const QString &name : DesktopPicture::backendNames())
        EXPECT_EQ(DesktopPicture::create(name)->name(), name);
    EXPECT_EQ(DesktopPicture::create(QStringLiteral("nope")), nullptr);
}

// Whatever the desktop, a file that cannot be shown never reaches it.
TEST(DesktopPicture, EveryBackendRefusesFilesItCannotShow)
{
    QTemporaryDir dir;
    const struct { QString file; const char *reason; } cases[] = {
        {dir.filePath("missing.png"), "does not exist"},
        {QStringLiteral("relative/picture.png"), "is not an absolute path"},
        {dir.path(), "is not a readable file"},
        {QString(), "is not an absolute path"},
    };
    ScreenInfo screen;
    screen.id = QStringLiteral("eDP-1");
    for (const QString &name : DesktopPicture::backendNames()) {
        auto desktop = DesktopPicture::create(name);
        for (const auto &c : cases) {
            QString error;
            EXPECT_FALSE(desktop->set(screen, c.file, &error)) << name.toStdString() << " " << c.file.toStdString();
            EXPECT_EQ(error, QStringLiteral("'%1' %2").arg(c.file, QLatin1String(c.reason)));
        }
    }
    EXPECT_EQ(DesktopPicture::checkFile(writePicture(dir.filePath("fine.png"), Qt::red)), QString());
}

TEST(DesktopPicture, TheRecordingDesktopRemembersCallsAndThreads)
{
    qputenv("ORVANE_DESKTOP_BACKEND", "recording");
    Shared<DesktopPicture>::reset();
    auto *desktop = dynamic_cast<RecordingDesktopPicture *>(DesktopPicture::shared());
    ASSERT_NE(desktop, nullptr);

    QTemporaryDir dir;
    const QString a = writePicture(dir.filePath("a.png"), Qt::red);
    ScreenInfo panel, external;
    panel.id = QStringLiteral("eDP-1");
    external.id = QStringLiteral("HDMI-1");
    desktop->failOn(external.id);
    QThread *worker = nullptr;
    EXPECT_TRUE(onWorker<bool>([&] {
        worker = QThread::currentThread();
        return desktop->set(panel, a);
    }));
    EXPECT_FALSE(desktop->set(external, a));
    EXPECT_FALSE(desktop->set(panel, dir.filePath("missing.png")));

    const auto calls = desktop->calls();
    ASSERT_EQ(calls.size(), 2); // the missing file never reached the desktop
    EXPECT_EQ(calls[0].screen, panel);
    EXPECT_EQ(calls[0].file, a);
    EXPECT_EQ(calls[0].thread, worker);
    EXPECT_FALSE(calls[0].onMainThread);
    EXPECT_TRUE(calls[0].accepted);
    EXPECT_EQ(calls[1].screen, external);
    EXPECT_TRUE(calls[1].onMainThread);
    EXPECT_FALSE(calls[1].accepted);
    EXPECT_EQ(desktop->current(panel), a);
    EXPECT_EQ(desktop->current(external), std::nullopt);
    Shared<DesktopPicture>::reset();
    qunsetenv("ORVANE_DESKTOP_BACKEND");
}
