// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=420 serial
// Photos set from the popover's cards of the real program: on every screen; a picture address
// that answers an error or a web page stores nothing and leaves the desktop and the card as they
// were; a kill in the middle of the download leaves no partial file and loses no stored record.
#include "FixtureService.h"
#include "Library.h"
#include "OrvaneSession.h"
#include "ProfileFiles.h"
#include "Photo.h"
#include "QtPrinters.h"
#include "Shared.h"
#include "TestSandbox.h"

#include <QDirIterator>

namespace {

const QRect builtInScreen(0, 0, 1280, 800);
const QRect externalScreen(1280, 0, 640, 480);

// The cards of the first page, in the popover: 160 high from y 94, the set-as-desktop bar in the
// middle of each, its main button left of the centre.
QRect card(int index)
{
    return QRect(0, 94 + 160 * index, 280, 160);
}
QPoint setButton(int index)
{
    return card(index).center() + QPoint(-25, 0);
}

// Whether two shots differ in the middle of card `index`, where a card that is busy setting its
// photo shows its spinner over the blurred thumbnail.
bool differInTheMiddle(const QImage &a, const QImage &b, int index)
{
    if (a.isNull() || b.isNull())
        return true;
    const QRect middle(card(index).center() - QPoint(30, 30), QSize(60, 60));
    int different = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            if (!OrvaneSession::near(a.pixel(x, y), b.pixel(x, y)))
                ++different;
        }
    }
    return different > 20;
}

class PopoverSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isValid());
        ASSERT_TRUE(m_service.start());
    }

    // A profile whose set-as-desktop bar sets every screen, with a photo kept by an earlier run.
    void seed(OrvaneSession &session)
    {
        {
            auto settings = session.settings();
            settings->setIsLaunchSilently(true);
            settings->setIsSetWallpaperForScreens(true);
            settings->setDesktopImageDirectory(session.pictureFolder());
        }
        QDir().mkpath(session.pictureFolder());
        QFile file(session.pictureFolder() + u"/kept.heic");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FixturePictures::jpeg(QStringLiteral("kept"), QSize(800, 500)));
        file.close();
        std::unique_ptr<RealmManager> db = session.database();
        Shared<RealmManager>::replace(db.get());
        EXPECT_TRUE(Library::defaultLibrary()->addPhoto(
            Photo::make({.id = QStringLiteral("kept"), .creator = QStringLiteral("Earlier"), .width = 800, .height = 500})));
        Shared<RealmManager>::reset();
    }

    // Launches, opens the popover and waits for the first cards to show their thumbnails; a shot
    // of the popover with the pointer away from it.
    QImage launchToFeed(OrvaneSession &session)
    {
        session.start();
        if (!session.waitForTrayIcon() || !session.openPopover()) {
            ADD_FAILURE() << "no popover; " << session.output().toStdString();
            return {};
        }
        m_popover = session.popover()->rect;
        OrvaneWindows::moveTo(m_popover.topLeft() - QPoint(200, -200));
        QImage shot;
        const auto [top, bottom] = OrvaneSession::bands(QStringLiteral("photo-01"));
        if (!waitUntil(
                [&] {
                    shot = session.popover() ? session.shot(*session.popover()) : QImage();
                    return !shot.isNull() && OrvaneSession::near(shot.pixel(140, card(0).top() + 30), top)
                        && OrvaneSession::near(shot.pixel(140, card(0).top() + 130), bottom)
                        && OrvaneSession::near(shot.pixel(140, card(1).top() + 30), OrvaneSession::bands(QStringLiteral("photo-02")).first);
                },
                60000))
            ADD_FAILURE() << "the first cards show their thumbnails; " << session.output().toStdString();
        return shot;
    }

    // Clicks the main button of card `index` until the set of its photo has asked for a reaction
    // (a busy machine may take the first click before the bar is built).
    bool clickSet(int index)
    {
        const qsizetype before = m_service.requests(QStringLiteral("CreateReaction")).size();
        for (int attempt = 0; attempt < 5; ++attempt) {
            OrvaneWindows::hoverAndClick(m_popover.topLeft() + setButton(index));
            if (waitUntil([&] { return m_service.requests(QStringLiteral("CreateReaction")).size() > before; }, 10000))
                return true;
        }
        return false;
    }

    QStringList libraryIds(OrvaneSession &session)
    {
        std::unique_ptr<RealmManager> db = session.database();
        Shared<RealmManager>::replace(db.get());
        QStringList ids;
        for (const PhotoPtr &p : Library::defaultLibrary()->photos())
            ids << p->id();
        Shared<RealmManager>::reset();
        ids.sort();
        return ids;
    }

    XcbConnection m_x;
    FixtureService m_service;
    QRect m_popover;
};

} // namespace

// The bar set to "every screen": both monitors show the card's photo; it is kept with its file.
TEST_F(PopoverSet, ACardSetsItsPhotoOnEveryScreen)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    seed(session);
    ASSERT_FALSE(launchToFeed(session).isNull());
    ASSERT_TRUE(clickSet(1)) << session.output().toStdString();

    const QStringList ids{QStringLiteral("photo-02")};
    QImage desktop;
    ASSERT_TRUE(waitUntil(
        [&] {
            desktop = session.rootPicture();
            return OrvaneSession::shownOn(desktop, builtInScreen, ids) == ids.first()
                && OrvaneSession::shownOn(desktop, externalScreen, ids) == ids.first();
        },
        60000))
        << "both screens show photo-02; " << session.output().toStdString();
    desktop.save(TestSandbox::artifactsDir() + u"/e2e-popover-set-all-screens.png");
    EXPECT_EQ(m_service.requests(QStringLiteral("/img/wp/")).size(), 1);

    ASSERT_TRUE(session.quit()) << session.output().toStdString();
    EXPECT_EQ(libraryIds(session), (QStringList{QStringLiteral("kept"), QStringLiteral("photo-02")}));
    EXPECT_TRUE(QFileInfo(session.pictureFolder() + u"/photo-02.heic").size() > 0);
}

// The picture address answers an error or a web page: the program stays up, the card looks as it
// did before (no spinner, no blur), the desktop keeps its picture, and nothing new is stored.
TEST_F(PopoverSet, AFailedSetStoresNothing)
{
    const struct
    {
        const char *name;
        FixtureFault fault;
    } cases[] = {
        {"picture address answers 404", FixtureFault::httpStatus(404)},
        {"picture address answers an HTML page", FixtureFault::answer(200, "text/html", "<html><body>Sign in</body></html>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clearScripts();
        m_service.script(QStringLiteral("/img/wp/"), c.fault);
        OrvaneSession session(m_x, m_service.baseUrl());
        seed(session);
        const QStringList filesBefore = filesUnder(session.pictureFolder());
        const QImage before = launchToFeed(session);
        ASSERT_FALSE(before.isNull());
        const QImage desktopBefore = session.rootPicture();
        const qsizetype downloads = m_service.requests(QStringLiteral("/img/wp/")).size();

        ASSERT_TRUE(clickSet(1)) << session.output().toStdString();
        EXPECT_TRUE(waitUntil([&] { return session.output().contains("setting the photo failed"); }, 60000))
            << session.output().toStdString();
        EXPECT_EQ(m_service.requests(QStringLiteral("/img/wp/")).size(), downloads + 1);
        EXPECT_TRUE(session.isRunning());
        OrvaneWindows::moveTo(m_popover.topLeft() - QPoint(200, -200));
        QImage after;
        EXPECT_TRUE(waitUntil(
            [&] {
                after = session.popover() ? session.shot(*session.popover()) : QImage();
                return !differInTheMiddle(before, after, 1);
            },
            10000))
            << "the card is not left blurred";
        after.save(TestSandbox::artifactsDir() + u"/e2e-popover-failed-set.png");
        EXPECT_TRUE(session.rootPicture() == desktopBefore) << "the desktop keeps its picture";

        ASSERT_TRUE(session.quit()) << session.output().toStdString();
        EXPECT_EQ(libraryIds(session), QStringList{QStringLiteral("kept")});
        QStringList filesAfter = filesUnder(session.pictureFolder());
        filesAfter.removeIf([](const QString &f) { return f.startsWith(u".thumb/"); });
        EXPECT_EQ(filesAfter, filesBefore) << "no file, and no partial file, is left";
    }
}

// Killed while the picture downloads: after a relaunch the database opens with its records, and
// neither the picture nor a partial file of it is in the folder.
TEST_F(PopoverSet, KilledWhileDownloading)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    seed(session);
    m_service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
    const QImage before = launchToFeed(session);
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(clickSet(0)) << session.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return m_service.heldCount() > 0; }, 60000)) << session.output().toStdString();
    OrvaneWindows::moveTo(m_popover.topLeft() - QPoint(200, -200));
    EXPECT_TRUE(waitUntil(
        [&] { return session.popover() && differInTheMiddle(before, session.shot(*session.popover()), 0); }, 10000))
        << "the card shows it is busy while its photo downloads";
    // The partial download has no name in the folder while it runs; a run killed just after it
    // got one (or on a file system that names it at once) leaves it behind.
    const QString leftover = session.pictureFolder() + u"/.photo-01.heic.Xy12Zq.part";
    {
        QFile partial(leftover);
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write("half a picture");
    }
    session.kill();
    m_service.clearScripts();
    m_service.release();

    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    ASSERT_TRUE(session.quit()) << session.output().toStdString();
    EXPECT_TRUE(libraryIds(session).contains(QStringLiteral("kept"))) << qtDebugText(libraryIds(session));
    QStringList files = filesUnder(session.pictureFolder());
    files.removeIf([](const QString &f) { return f.startsWith(u".thumb/"); });
    EXPECT_EQ(files, QStringList{QStringLiteral("kept.heic")}) << "no partial or broken picture";
}
