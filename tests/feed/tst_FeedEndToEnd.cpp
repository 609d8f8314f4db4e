// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=240
#include "../shell/OrvaneBinaryTest.h"

#include "AppPaths.h"
#include "FixturePictures.h"
#include "Preferences.h"
#include "TestSandbox.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The program and the demo service, both as built, each in its own process.
class FeedEndToEnd : public OrvaneBinaryTest
{
protected:
    QUrl startService() override
    {
        const QString program = qEnvironmentVariable("ORVANE_BUILD_DIR") + u"/bin/orvane-demo-service";
        const QString portFile = m_serviceDir.filePath(QStringLiteral("port"));
        // Each line it prints is a request: "GET /img/thumb/photo-01", "POST /graphql CreateReaction".
        QObject::connect(&m_demoService, &QProcess::readyReadStandardOutput, [this] {
            while (m_demoService.canReadLine())
                m_serviceLog << QString::fromUtf8(m_demoService.readLine()).trimmed();
        });
        m_demoService.start(program, {QStringLiteral("--port-file"), portFile});
        if (!m_demoService.waitForStarted()
            || !waitUntil([&] { return QFileInfo(portFile).size() > 0; }, 10000))
            return {};
        QFile port(portFile);
        if (!port.open(QIODevice::ReadOnly))
            return {};
        return QUrl(u"http://127.0.0.1:" + QString::fromLatin1(port.readAll().trimmed()));
    }
    void TearDown() override
    {
        OrvaneBinaryTest::TearDown();
        m_demoService.terminate();
        if (!m_demoService.waitForFinished(5000))
            m_demoService.kill();
    }

    // A screenshot by /usr/bin/import of a window (or "root"), kept under the artifacts.
    QImage shoot(const QString &window, const QString &name)
    {
        QDir().mkpath(TestSandbox::artifactsDir());
        const QString file = TestSandbox::artifactsDir() + u'/' + name + u".png";
        QFile::remove(file);
        if (QProcess::execute(QStringLiteral("/usr/bin/import"), {QStringLiteral("-window"), window, file}) != 0)
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    // The two colours of a fixture picture: its top and its bottom half.
    static QPair<QColor, QColor> colours(const QString &id)
    {
        const QImage picture = QImage::fromData(FixturePictures::jpeg(id, {64, 64}));
        return {picture.pixelColor(32, 8), picture.pixelColor(32, 56)};
    }
    static bool near(const QColor &a, const QColor &b)
    {
        return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
    }
    // The paths of the service's requests that start with `prefix`, in order.
    QStringList requested(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : m_serviceLog) {
            const QString path = line.section(u' ', 1, 1).section(u'?', 0, 0);
            if (path.startsWith(prefix))
                out << path;
        }
        return out;
    }
    qsizetype operations(const QString &name) const
    {
        return std::count_if(m_serviceLog.cbegin(), m_serviceLog.cend(),
                             [&](const QString &line) { return line.section(u' ', 2, 2) == name; });
    }

    QTemporaryDir m_serviceDir;
    QProcess m_demoService;
    QStringList m_serviceLog;
};

} // namespace

// The whole way: the program starts against the service, the popover opens from the tray and
// shows the first page of photos, a click on a card's set-as-desktop button downloads that photo
// and the main screen (the built-in panel) shows it.
TEST_F(FeedEndToEnd, ACardSetsItsPhotoAsTheDesktopPicture)
{
    {
        Preferences settings(AppPaths::settingsFile());
        settings.setIsLaunchSilently(true); // the popover opens from the tray below
    }
    m_environment.insert(QStringLiteral("ORVANE_DESKTOP_BACKEND"), QStringLiteral("x11"));
    start();
    const std::optional<X11Window> icon = settledTrayIcon();
    ASSERT_TRUE(icon.has_value()) << "the icon appears in the tray";
    // A click that comes before the freshly started program takes input is lost: click again.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        click(icon->rect);
        opened = waitForPopover(true, 4000);
    }
    ASSERT_TRUE(opened) << "a click on the icon opens the popover";
    const X11Window shown = *popover();

    // The lists, then the first page of the first list, then the thumbnails of the cards in view.
    ASSERT_TRUE(waitUntil([&] { return requested(QStringLiteral("/img/thumb/")).size() >= 4; }, 60000))
        << "requests: " << requested(QStringLiteral("/")).join(u' ').toStdString();
    QStringList thumbnails = requested(QStringLiteral("/img/thumb/")).mid(0, 4);
    thumbnails.sort();
    EXPECT_EQ(thumbnails,
              QStringList({QStringLiteral("/img/thumb/photo-01"), QStringLiteral("/img/thumb/photo-02"), QStringLiteral("/img/thumb/photo-03"), QStringLiteral("/img/thumb/photo-04")}));
    const auto firstCard = colours(QStringLiteral("photo-01"));
    QImage popoverShot;
    ASSERT_TRUE(waitUntil(
        [&] {
            popoverShot = shoot(QString::number(shown.id), QStringLiteral("feed-popover"));
            return !popoverShot.isNull() && near(popoverShot.pixelColor(140, 94 + 30), firstCard.first)
                && near(popoverShot.pixelColor(140, 94 + 130), firstCard.second);
        },
        30000))
        << "the first card shows photo-01's thumbnail";
    EXPECT_EQ(popoverShot.size(), QSize(280, 630));

    // The second card (photo-02, no link): hovered, its bar sits in the middle; the main button
    // is the bar's left part.
    // A busy machine may take the click before the bar is built: click again until the set
    // starts (a card that is setting its photo shows no bar, so a later click does nothing).
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        hoverAndClick(shown.rect.topLeft() + QPoint(140 - 25, 94 + 160 + 80));
        started = waitUntil([&] { return operations(QStringLiteral("CreateReaction")) > 0; }, 10000);
    }
    ASSERT_TRUE(started) << "the set starts with its reaction";

    const auto picture = colours(QStringLiteral("photo-02"));
    QImage desktop;
    ASSERT_TRUE(waitUntil(
        [&] {
            desktop = shoot(QStringLiteral("root"), QStringLiteral("feed-desktop"));
            return !desktop.isNull() && near(desktop.pixelColor(640, 150), picture.first)
                && near(desktop.pixelColor(640, 650), picture.second);
        },
        60000))
        << "the main screen shows photo-02";
    EXPECT_EQ(requested(QStringLiteral("/img/wp/")), QStringList{QStringLiteral("/img/wp/photo-02")});
    shoot(QString::number(shown.id), QStringLiteral("feed-popover-after-set"));
}
