#pragma once

// What the tests of this folder share: they run a desktop's own programs (sway, xfdesktop,
// plasmashell, cinnamon, dconf) in the test's throwaway profile and look at what the user would see.

#include "../platform/PlatformTestUtil.h"
#include "../shell/OrvaneWindows.h"
#include "DesktopPicture.h"
#include "HeifCodec.h"
#include "Preferences.h"
#include "TestSandbox.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>

#include <memory>
#include <signal.h>
#include <sys/prctl.h>

namespace DesktopTestKit {

// How long a desktop may take, on a loaded two-core machine: the tests wait on what the desktop
// itself reports, so a quiet machine goes on as soon as it has happened. Starting a desktop's
// programs (its settings daemon, window manager and desktop) is the slowest part.
constexpr int desktopStartMs = 120000;
// Drawing a picture the desktop was handed, or answering a request.
constexpr int desktopDrawMs = 60000;
constexpr int desktopCallMs = 25000;

// One program of the desktop, running for the test's lifetime: stopped when this object goes,
// and by the kernel should the test itself die, so that nothing outlives the test.
class Program
{
public:
    Program(const QString &program, const QStringList &args,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
        : m_log(QDir(TestSandbox::home()).filePath(QFileInfo(program).fileName() + u".log"))
        , m_start(QFileInfo(m_log).size()) // an earlier run of the same program wrote before
    {
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(m_log, QIODevice::Append);
        m_process.setStandardErrorFile(m_log, QIODevice::Append);
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted()) << program.toStdString() << " did not start";
    }
    ~Program()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // Everything the program printed so far.
    QByteArray output() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) && f.seek(m_start) ? f.readAll() : QByteArray();
    }
    // What the program printed so far, for failure messages.
    std::string log() const { return output().right(4000).toStdString(); }

private:
    QString m_log;
    qint64 m_start;
    QProcess m_process;
};

// How a program run ended.
struct ProgramRun
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end (or kills it after the limit).
inline ProgramRun run(const QString &program, const QStringList &args,
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int limitMs = 30000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished();
        r.err = program.toUtf8() + " did not finish";
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Whether every sampled pixel of the rectangle (a grid over its inner part, the edges left out
// for any rounding of the fit) is within `tolerance` of the colour on each channel.
inline bool shows(const QImage &image, const QRect &rect, const QColor &color, int tolerance = 12)
{
    if (image.isNull() || !image.rect().contains(rect))
        return false;
    const QRect inner = rect.adjusted(rect.width() / 10, rect.height() / 10, -rect.width() / 10, -rect.height() / 10);
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 6; ++j) {
            const QColor c = image.pixelColor(inner.x() + inner.width() * i / 6, inner.y() + inner.height() * j / 6);
            if (std::abs(c.red() - color.red()) > tolerance || std::abs(c.green() - color.green()) > tolerance
                || std::abs(c.blue() - color.blue()) > tolerance)
                return false;
        }
    }
    return true;
}

// A few colours that stay apart after any desktop's scaling and compression.
inline QColor colour(int i)
{
    static const QColor all[] = {QColor(220, 30, 30),  QColor(30, 160, 40),  QColor(40, 60, 210),
                                 QColor(230, 200, 20), QColor(200, 40, 200), QColor(20, 190, 200)};
    return all[i % std::size(all)];
}

inline std::string describe(const QImage &image, const QRect &rect)
{
    if (image.isNull())
        return "no picture";
    const QColor c = image.pixelColor(rect.center());
    return QStringLiteral("centre of %1,%2 %3x%4 is rgb(%5,%6,%7)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .toStdString();
}

// Writes a solid HEIF picture (the format of notch-free variants, which many desktops' loaders
// cannot read) and returns its path.
inline QString writeHeif(const QString &path, const QColor &color, const QSize &size = QSize(320, 180))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(HeifCodec::encode(image, 90)) > 0) << path.toStdString();
    return path;
}

// What the X screen of that name shows.
inline QImage screenshot(const ScreenInfo &screen)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->name() == screen.id)
            return s->grabWindow(0).toImage();
    }
    return {};
}

// Sets the picture from a worker thread, as the engine does.
// Saves what the test saw beside the other tests' screenshots.
inline void keep(const QImage &image, const QString &name)
{
    image.save(QDir(TestSandbox::artifactsDir()).filePath(name));
}

// Orvane's popover on the X display of `x` once the window manager has placed it: shown, and in
// one place from one look to the next.
inline std::optional<X11Window> settledPopover(XcbConnection &x, int limitMs = 20000)
{
    return OrvaneWindows::settled([&] { return OrvaneWindows::popover(x); }, limitMs);
}

// The program under test (the build's bin/orvane) on the desktop that `env` describes, in the
// test's profile, logging where it puts the popover. Launched silently, it shows no popover of its
// own at start; otherwise it is a first launch, which shows the popover once.
inline std::unique_ptr<Program> startOrvane(QProcessEnvironment env, bool launchSilently = true)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/orvane";
    QDir().mkpath(config);
    Preferences(config + u"/orvane.conf").setIsLaunchSilently(launchSilently);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvane.shell.debug=true\norvane.analytics.debug=true"));
    return std::make_unique<Program>(qEnvironmentVariable("ORVANE_BUILD_DIR") + u"/bin/orvane", QStringList{}, env);
}

} // namespace DesktopTestKit
