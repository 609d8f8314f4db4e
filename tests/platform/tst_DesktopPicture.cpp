/*
 * Tests how DesktopPicture picks a desktop backend from a session's environment, and how sets
 * fail. Most cases hand the code a QProcessEnvironment built for the case, so the test process's
 * own variables do not matter. Further tests check three failure paths. An unsupported Wayland
 * session fails every set with a message naming its desktop. Every backend refuses an unusable
 * file with the same wording. The recording backend, picked through the shared instance, logs each
 * call it accepts or fails, together with its thread.
 */
#include "QtPrinters.h"
#include "DesktopPicture.h"
#include "PlatformTestUtil.h"
#include "RecordingDesktopPicture.h"
#include "Shared.h"
#include "UnsupportedDesktopPicture.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(DesktopPicture, TheBackendFollowsTheSession)
{
    // `wayland`: WAYLAND_DISPLAY set, or only XDG_SESSION_TYPE=wayland ("type").
    const struct { const char *forced, *swaysock, *desktop, *wayland, *backend; } cases[] = {
        {"", "", "", "", "x11"},
        {"", "", "GNOME", "", "gnome"},
        {"", "", "ubuntu:GNOME", "", "gnome"},
        {"", "", "GNOME-Classic:GNOME", "", "gnome"},
        {"", "", "Unity", "", "gnome"},
        {"", "", "Budgie:GNOME", "", "budgie"},
        {"", "", "X-Cinnamon", "", "cinnamon"},
        {"", "", "MATE", "", "mate"},
        {"", "", "KDE", "", "kde"},
        {"", "", "XFCE", "", "xfce"},
        {"", "", "sway", "", "sway"},
        {"", "", "LXQt", "", "x11"},
        {"", "", "i3", "", "x11"},
        {"", "/run/user/1000/sway-ipc.sock", "", "", "sway"},
        {"", "/run/user/1000/sway-ipc.sock", "GNOME", "", "sway"},
        {"recording", "/run/user/1000/sway-ipc.sock", "KDE", "", "recording"},
        {" KDE ", "", "GNOME", "", "kde"},
        {"x11", "", "GNOME", "", "x11"},
        {"no-such-desktop", "", "XFCE", "", "xfce"},
        // Under Wayland the X root window is never shown: only desktops with a backend work.
        {"", "", "GNOME", "wayland-0", "gnome"},
        {"", "", "KDE", "wayland-0", "kde"},
        {"", "/run/user/1000/sway-ipc.sock", "sway", "wayland-1", "sway"},
        {"", "", "Hyprland", "wayland-1", "unsupported"},
        {"", "", "LXQt", "type", "unsupported"},
        {"", "", "", "wayland-0", "unsupported"},
        {"x11", "", "Hyprland", "wayland-1", "x11"},
    };
    // Each case starts from an empty environment, so only the variables the row names are present.
    for (const auto &c : cases) {
        QProcessEnvironment env;
        const auto put = [&](const char *name, const char *value) {
            // An empty field leaves the variable unset rather than set to an empty value, so "" in
            // the table means absent.
            if (*value)
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        put("ORVANE_DESKTOP_BACKEND", c.forced);
        put("SWAYSOCK", c.swaysock);
        put("XDG_CURRENT_DESKTOP", c.desktop);
        // The "type" marker sets only XDG_SESSION_TYPE=wayland. This shows that the session type
        // alone, without WAYLAND_DISPLAY, counts as Wayland (LXQt then gives "unsupported" instead
        // of "x11").
        if (std::string_view(c.wayland) == "type")
            put("XDG_SESSION_TYPE", "wayland");
        else
            put("WAYLAND_DISPLAY", c.wayland);
        // The rows show the order of choice. A forced name wins, trimmed (" KDE " gives kde), but
        // an unknown one falls back to detection. SWAYSOCK beats XDG_CURRENT_DESKTOP. A recognised
        // entry in a colon list counts ("ubuntu:GNOME" gives gnome, "Budgie:GNOME" gives budgie).
        // Unrecognised desktops get x11 outside Wayland and "unsupported" under it.
        EXPECT_EQ(DesktopPicture::backendName(env), QLatin1String(c.backend))
            << c.forced << " | " << c.swaysock << " | " << c.desktop << " | " << c.wayland;
    }
    // Every listed name must create a backend that reports that same name; an unknown name yields
    // nullptr.
    for (const QString &name : DesktopPicture::backendNames())
        EXPECT_EQ(DesktopPicture::create(name)->name(), name);
    EXPECT_EQ(DesktopPicture::create(QStringLiteral("nope")), nullptr);
}

// A Wayland session without a backend reports every set as failed, naming the desktop.
TEST(DesktopPicture, AnUnsupportedSessionSaysWhichDesktopItIs)
{
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("p.png")), Qt::red);
    ScreenInfo screen;
    screen.id = QStringLiteral("XWAYLAND0");
    // XDG_CURRENT_DESKTOP is used when set, and only its first entry is named ("wayfire:wlroots"
    // gives wayfire). Otherwise XDG_SESSION_DESKTOP is used, and with neither set the message
    // falls back to generic wording.
    const struct { const char *current, *session, *named; } cases[] = {
        {"Hyprland", "", "Hyprland offers no way"},
        {"wayfire:wlroots", "", "wayfire offers no way"},
        {"", "labwc", "labwc offers no way"},
        {"", "", "this Wayland session offers no way"},
    };
    for (const auto &c : cases) {
        QProcessEnvironment env;
        if (*c.current)
            env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromLatin1(c.current));
        if (*c.session)
            env.insert(QStringLiteral("XDG_SESSION_DESKTOP"), QString::fromLatin1(c.session));
        UnsupportedDesktopPicture desktop(DesktopPicture::sessionDesktop(env));
        const Result<void> set = desktop.set(screen, file);
        EXPECT_FALSE(set.ok());
        // Only the start of the message is fixed, so the rest of the wording may change.
        EXPECT_TRUE(set.error().startsWith(QLatin1String(c.named))) << set.error().toStdString();
        // A failed set records nothing, so there is no current picture to read back.
        EXPECT_EQ(desktop.current(screen), std::nullopt);
    }
}

// Whatever the desktop, a file that cannot be shown never reaches it.
TEST(DesktopPicture, EveryBackendRefusesFilesItCannotShow)
{
    QTemporaryDir dir;
    // An empty path is reported as not absolute, and a directory as not a readable file.
    const struct { QString file; const char *reason; } cases[] = {
        {dir.filePath(QStringLiteral("missing.png")), "does not exist"},
        {QStringLiteral("relative/picture.png"), "is not an absolute path"},
        {dir.path(), "is not a readable file"},
        {QString(), "is not an absolute path"},
    };
    ScreenInfo screen;
    screen.id = QStringLiteral("eDP-1");
    for (const QString &name : DesktopPicture::backendNames()) {
        auto desktop = DesktopPicture::create(name);
        for (const auto &c : cases) {
            const Result<void> set = desktop->set(screen, c.file);
            EXPECT_FALSE(set.ok()) << name.toStdString() << " " << c.file.toStdString();
            // The message is the path in single quotes followed by the reason, identical across
            // all backends.
            EXPECT_EQ(set.error(), QStringLiteral("'%1' %2").arg(c.file, QLatin1String(c.reason)));
        }
    }
    // An acceptable file gives an empty string rather than an error.
    EXPECT_EQ(DesktopPicture::checkFile(writePicture(dir.filePath(QStringLiteral("fine.png")), Qt::red)), QString());
}

TEST(DesktopPicture, TheRecordingDesktopRemembersCallsAndThreads)
{
    // shared() chooses its backend from the process environment, so the variable is set before
    // reset() discards any cached instance.
    qputenv("ORVANE_DESKTOP_BACKEND", "recording");
    Shared<DesktopPicture>::reset();
    auto *desktop = dynamic_cast<RecordingDesktopPicture *>(DesktopPicture::shared());
    ASSERT_NE(desktop, nullptr);

    QTemporaryDir dir;
    const QString a = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    ScreenInfo panel, external;
    panel.id = QStringLiteral("eDP-1");
    external.id = QStringLiteral("HDMI-1");
    // failOn makes the desktop itself refuse that screen, so the call is still recorded, with
    // accepted false.
    desktop->failOn(external.id);
    QThread *worker = nullptr;
    EXPECT_TRUE(onWorker<bool>([&] {
        worker = QThread::currentThread();
        return desktop->set(panel, a).ok();
    }));
    EXPECT_FALSE(desktop->set(external, a).ok());
    // A missing file is refused by the file check before the desktop is reached.
    EXPECT_FALSE(desktop->set(panel, dir.filePath(QStringLiteral("missing.png"))).ok());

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
    // Dropping the instance and the variable lets later tests in the same process get the normally
    // detected backend.
    Shared<DesktopPicture>::reset();
    qunsetenv("ORVANE_DESKTOP_BACKEND");
}
