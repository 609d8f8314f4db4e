#pragma once

#include "../shell/OrvaneWindows.h"
#include "FixturePictures.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "TestUtil.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// The real program (build/bin/orvane) driven from outside, as a user would: nothing enters the
// process. Each session has its own profile (HOME and XDG folders); settings, database and
// pictures are seeded there before launch. The program is found on the display by its windows
// (tray icon, popover), clicked with xdotool, and the desktop is read back from the root pixmap.
class OrvaneSession
{
public:
    OrvaneSession(XcbConnection &x, const QUrl &service)
        : m_x(x)
    {
        EXPECT_TRUE(m_profile.isValid());
        m_environment = QProcessEnvironment::systemEnvironment();
        const QString home = m_profile.filePath(QStringLiteral("home"));
        const std::pair<const char *, QString> folders[] = {
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + u"/.config"},
            {"XDG_DATA_HOME", home + u"/.local/share"},
            {"XDG_CACHE_HOME", home + u"/.cache"},
            {"XDG_STATE_HOME", home + u"/.local/state"},
            {"XDG_RUNTIME_DIR", m_profile.filePath(QStringLiteral("runtime"))},
        };
        for (const auto &[name, path] : folders) {
            QDir().mkpath(path);
            m_environment.insert(QString::fromLatin1(name), path);
        }
        QFile::setPermissions(m_profile.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(configDir());
        m_environment.insert(QStringLiteral("ORVANE_SERVICE_URL"), service.toString());
        m_environment.insert(QStringLiteral("ORVANE_DESKTOP_BACKEND"), QStringLiteral("x11"));
        m_program = qEnvironmentVariable("ORVANE_BUILD_DIR") + u"/bin/orvane";
        QObject::connect(&m_app, &QProcess::readyRead, &m_app, [this] { m_output += m_app.readAll(); });
        EXPECT_TRUE(QFileInfo(m_program).isExecutable()) << m_program.toStdString();
    }
    ~OrvaneSession() { stop(); }

    QString home() const { return m_environment.value(QStringLiteral("HOME")); }
    QString configDir() const { return m_environment.value(QStringLiteral("XDG_CONFIG_HOME")) + u"/orvane"; }
    QString dataDir() const { return m_environment.value(QStringLiteral("XDG_DATA_HOME")) + u"/orvane"; }
    QString settingsFile() const { return configDir() + u"/orvane.conf"; }
    QString databaseFile() const { return dataDir() + u'/' + QString::fromLatin1(RealmManager::fileName); }
    // The default picture folder of this profile.
    QString pictureFolder() const { return home() + u"/Pictures/Orvane"; }

    // The settings file of this profile, for seeding before a launch or reading after a quit.
    std::unique_ptr<Preferences> settings() const { return std::make_unique<Preferences>(settingsFile()); }
    // Seeds a silent launch (no popover at start) whose picture folder imports what is dropped in.
    void seedImportingFolder() const
    {
        const auto prefs = settings();
        prefs->setIsLaunchSilently(true);
        prefs->setDesktopImageDirectory(pictureFolder());
        prefs->setIsImportImageFromDesktopImageDirectory(true);
    }
    // The database of this profile, opened in this process (never while the program runs).
    std::unique_ptr<RealmManager> database() const
    {
        QDir().mkpath(dataDir());
        RealmManager::OpenResult opened = RealmManager::open(databaseFile());
        EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
        return std::move(opened).valueOr(nullptr);
    }

    QProcessEnvironment &environment() { return m_environment; }
    // Runs another build of the program (an installed one) instead of the build tree's.
    void setProgram(const QString &program) { m_program = program; }

    void start(const QStringList &arguments = {}) { startWith({}, arguments); }
    // Starts the program in a mount namespace of its own after the shell commands `mounts` (see
    // readOnlyMount(), tinyMount()); the mounts vanish with the process, and the files as the
    // program sees them are under filesSeenByProgram().
    void startWith(const QString &mounts, const QStringList &arguments = {})
    {
        m_output.clear();
        m_launchShowsPopover = !settings()->isLaunchSilently();
        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::MergedChannels);
        if (mounts.isEmpty()) {
            m_app.start(m_program, arguments);
        } else {
            // unshare and sh exec in turn: the process id is the program's own.
            m_app.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                                                              QStringLiteral("sh"), QStringLiteral("-ec"),
                                                              mounts + u"\nexec \"$0\" \"$@\"", m_program}
                                                       + arguments);
        }
        ASSERT_TRUE(m_app.waitForStarted());
    }
    static QString quoted(const QString &path)
    {
        return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
    }
    // `folder` read-only for the program.
    static QString readOnlyMount(const QString &folder)
    {
        return QStringLiteral("mount --bind %1 %1\nmount -o remount,bind,ro %1 %1").arg(quoted(folder));
    }
    // `folder` a file system of `kib` KiB for the program, holding what the folder held, filled up
    // to the last byte when `full`. From outside the folder stays as it was.
    static QString tinyMount(const QString &folder, int kib, bool full)
    {
        const QString f = quoted(folder);
        QString s = QStringLiteral("stage=$(mktemp -d)\ncp -a %1/. \"$stage\"/\n"
                                   "mount -t tmpfs -o size=%2k tmpfs %1\ncp -a \"$stage\"/. %1/\nrm -rf \"$stage\"")
                        .arg(f)
                        .arg(kib);
        if (full)
            s += QStringLiteral("\ncat /dev/zero > %1/.filler 2>/dev/null || true").arg(f);
        return s;
    }
    // A path as the running program sees it (through its mount namespace).
    QString filesSeenByProgram(const QString &path) const
    {
        return QStringLiteral("/proc/%1/root%2").arg(m_app.processId()).arg(path);
    }
    bool isRunning() const { return m_app.state() != QProcess::NotRunning; }
    // The most the running program has held resident so far, in KiB (its VmHWM); none once it
    // has ended.
    std::optional<qint64> peakResidentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_app.processId()));
        if (!isRunning() || !status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return std::nullopt;
    }
    // Runs the program a second time in this profile (`--push FILE`, a reopen) and returns its
    // exit code once it ends.
    int runAlongside(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(m_environment);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(m_program, arguments);
        if (!second.waitForFinished(20000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
    // Waits for the program to end by itself.
    bool waitForExit(int limitMs = 20000)
    {
        return waitUntil([&] { return !isRunning(); }, limitMs);
    }
    int exitCode() const { return m_app.exitStatus() == QProcess::NormalExit ? m_app.exitCode() : -1; }
    // Everything the program wrote to stdout and stderr in this run.
    QByteArray output()
    {
        m_output += m_app.readAll();
        return m_output;
    }
    // SIGKILL: the program gets no chance to tidy up.
    void kill()
    {
        if (!isRunning())
            return;
        m_app.kill();
        m_app.waitForFinished(10000);
    }
    void stop()
    {
        if (!isRunning())
            return;
        m_app.terminate();
        if (!waitForExit(10000))
            kill();
    }

    std::optional<X11Window> window(const std::function<bool(const X11Window &)> &match)
    {
        return isRunning() ? OrvaneWindows::find(m_x, match) : std::nullopt;
    }
    std::optional<X11Window> trayIcon() { return isRunning() ? OrvaneWindows::trayIcon(m_x) : std::nullopt; }
    std::optional<X11Window> popover() { return isRunning() ? OrvaneWindows::popover(m_x) : std::nullopt; }
    // The tray icon, and then the popover that a launch shows by itself (unless the profile
    // launches silently), so that no click of the test crosses that showing.
    bool waitForTrayIcon(int limitMs = 30000)
    {
        if (!waitUntil([&] { return trayIcon().has_value(); }, limitMs))
            return false;
        if (m_launchShowsPopover)
            waitUntil([&] { return popover().has_value(); }, 10000);
        return true;
    }
    // Clicks the tray icon until the popover shows (the first clicks may come before the icon
    // takes them).
    bool openPopover()
    {
        // Shown and still shown a moment later: a launch shows the popover by itself, so a click
        // that crosses that showing closes it again.
        const auto settledOpen = [&] {
            return popover().has_value() && !waitUntil([&] { return !popover().has_value(); }, 1000);
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (settledOpen())
                return true;
            const std::optional<X11Window> icon = isRunning() ? OrvaneWindows::settledTrayIcon(m_x, 10000) : std::nullopt;
            if (!icon)
                return false;
            click(icon->rect.center());
            waitUntil([&] { return popover().has_value(); }, 3000);
        }
        return settledOpen();
    }
    // Quits as a user does: the last row ("Quit") of the tray icon's menu. True when the program
    // ended with code 0.
    bool quit()
    {
        for (int attempt = 0; attempt < 3 && isRunning(); ++attempt) {
            const std::optional<X11Window> icon = trayIcon();
            if (!icon)
                return false;
            click(icon->rect.center(), 3);
            const auto menu = [&] {
                return window([&](const X11Window &w) {
                    return w.viewable && w.rect.height() > 100 && w.rect.size() != OrvaneWindows::popoverSize;
                });
            };
            if (!waitUntil([&] { return menu().has_value(); }, 3000))
                continue;
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
            waitForExit(5000);
        }
        return waitForExit() && exitCode() == 0;
    }

    static void click(const QPoint &at, int button = 1) { OrvaneWindows::click(at, button); }

    // The desktop picture as the X server holds it: the root pixmap (_XROOTPMAP_ID), or a null
    // image while none is set.
    QImage rootPicture()
    {
        const xcb_pixmap_t pixmap = m_x.property32(m_x.root(), m_x.atom("_XROOTPMAP_ID"));
        if (pixmap == XCB_NONE)
            return {};
        const std::optional<XcbConnection::Geometry> g = m_x.geometry(pixmap);
        if (!g || g->depth != 24)
            return {};
        QImage image(g->size, QImage::Format_RGB32);
        // In bands, so that no single request exceeds the server's request size.
        const int band = 64;
        for (int y = 0; y < g->size.height(); y += band) {
            const int h = std::min(band, g->size.height() - y);
            auto *reply = xcb_get_image_reply(m_x.get(),
                                              xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, int16_t(y),
                                                            uint16_t(g->size.width()), uint16_t(h), ~0u),
                                              nullptr);
            if (!reply)
                return {};
            const uint8_t *data = xcb_get_image_data(reply);
            for (int row = 0; row < h; ++row)
                std::memcpy(image.scanLine(y + row), data + size_t(row) * g->size.width() * 4, size_t(g->size.width()) * 4);
            std::free(reply);
        }
        return image;
    }

    // A screenshot of a window of ours (by /usr/bin/import), or a null image.
    QImage shot(const X11Window &window) const
    {
        const QString file = m_profile.filePath(QStringLiteral("shot.png"));
        QFile::remove(file);
        if (QProcess::execute(QStringLiteral("/usr/bin/import"), {QStringLiteral("-window"), QString::number(window.id), file}) != 0)
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // Pixels of the fixture's two-band pictures, told apart after scaling and encoding.
    static bool near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24
            && std::abs(qBlue(a) - qBlue(b)) < 24;
    }
    // The upper and lower band colours of the fixture's picture `id`, as decoded from its bytes.
    static std::pair<QRgb, QRgb> bands(const QString &id)
    {
        const QImage image = QImage::fromData(FixturePictures::jpeg(id, QSize(64, 64)));
        return {image.pixel(32, 8), image.pixel(32, 56)};
    }
    // Which of the fixture pictures `ids` the area `screen` of `desktop` shows, or none.
    static QString shownOn(const QImage &desktop, const QRect &screen, const QStringList &ids)
    {
        if (desktop.isNull())
            return {};
        const int x = screen.center().x();
        const QRgb upper = desktop.pixel(x, screen.top() + screen.height() / 4);
        const QRgb lower = desktop.pixel(x, screen.top() + screen.height() * 3 / 4);
        for (const QString &id : ids) {
            const auto [top, bottom] = bands(id);
            if (near(upper, top) && near(lower, bottom))
                return id;
        }
        return {};
    }

private:
    XcbConnection &m_x;
    QTemporaryDir m_profile;
    QProcessEnvironment m_environment;
    QString m_program;
    bool m_launchShowsPopover = false;
    QProcess m_app;
    QByteArray m_output;
};
