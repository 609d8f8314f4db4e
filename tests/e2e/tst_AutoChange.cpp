// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=420 serial
// The auto-changing wallpaper of the real program, switched on in the settings file before
// launch: the pictures reach the root window of both screens (the built-in one with its black top
// band), survive a quit and relaunch, and a change that fails (a bad picture address, a folder it
// cannot write, a kill in the middle) loses nothing and leaves no broken file.
#include "FixturePictures.h"
#include "FixtureService.h"
#include "LIST.h"
#include "Library.h"
#include "OrvaneSession.h"
#include "ProfileFiles.h"
#include "Photo.h"
#include "QtPrinters.h"
#include "Shared.h"
#include "TestSandbox.h"

#include <QDirIterator>
#include <QImageReader>
#include <QSettings>

namespace {

constexpr qint64 longAgo = 1'000'000'000; // 2001: any interval has passed since
const QRect builtInScreen(0, 0, 1280, 800);
const QRect externalScreen(1280, 0, 640, 480);

class AutoChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isValid());
        ASSERT_TRUE(m_service.start());
    }

    // A profile whose auto-changing wallpaper is due at launch (hourly, last change long ago),
    // with a photo kept in the library by an earlier run.
    void seed(OrvaneSession &session, bool notch = false)
    {
        {
            auto settings = session.settings();
            settings->setIsLaunchSilently(true);
            settings->setIsRandomWallpaper(true);
            settings->setRandomWallpaperFrequency(6);
            settings->setLastRandomSetAt(longAgo);
            settings->setIsMakeTheNotchDisappear(notch);
            settings->setDesktopImageDirectory(session.pictureFolder());
        }
        m_keptBytes = FixturePictures::jpeg(QStringLiteral("kept"), QSize(800, 500));
        QFile file(session.pictureFolder() + u"/kept.heic");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(m_keptBytes);
        file.close();
        std::unique_ptr<RealmManager> db = session.database();
        Shared<RealmManager>::replace(db.get());
        EXPECT_TRUE(Library::defaultLibrary()->addPhoto(
            Photo::make({.id = QStringLiteral("kept"), .creator = QStringLiteral("Earlier"), .width = 800, .height = 500})));
        EXPECT_TRUE(db->write([&] {
            db->add(LIST::make(QStringLiteral("list-a"), QStringLiteral("Nature"), QStringLiteral("photos"), {}, 0));
        }));
        Shared<RealmManager>::reset();
    }

    QStringList downloadedIds() const
    {
        QStringList ids;
        for (const FixtureRequest &r : m_service.requests(QStringLiteral("/img/wp/")))
            ids << r.path().section(u'/', -1);
        return ids;
    }

    // The library as stored: id -> status, read while the program is not running.
    QMap<QString, QString> library(OrvaneSession &session)
    {
        std::unique_ptr<RealmManager> db = session.database();
        Shared<RealmManager>::replace(db.get());
        QMap<QString, QString> out;
        for (const PhotoPtr &p : Library::defaultLibrary()->photos())
            out.insert(p->id(), p->status());
        Shared<RealmManager>::reset();
        return out;
    }

    // What a failed or interrupted change must leave: the earlier photo and its file as they
    // were, and no other picture file in the folder. (The photos of a failed change stay in the
    // library without a file until the next change replaces them.)
    void expectNothingLost(OrvaneSession &session)
    {
        EXPECT_EQ(fileBytes(session.pictureFolder() + u"/kept.heic"), m_keptBytes);
        const QMap<QString, QString> stored = library(session);
        EXPECT_EQ(stored.value(QStringLiteral("kept")), QStringLiteral("active")) << qtDebugText(stored);
        const QStringList pictures = QDir(session.pictureFolder()).entryList(QDir::Files);
        EXPECT_EQ(pictures, QStringList{QStringLiteral("kept.heic")}) << "no broken or partial picture";
        for (const QString &file : filesUnder(session.pictureFolder())) {
            if (!file.startsWith(u'.') && !file.contains(u"/.")) {
                EXPECT_TRUE(QImageReader(session.pictureFolder() + u'/' + file).canRead()) << file.toStdString();
            }
        }
    }

    XcbConnection m_x;
    FixtureService m_service;
    QByteArray m_keptBytes;
};

} // namespace

TEST_F(AutoChange, ChangesEveryScreenAndKeepsItAllAcrossARelaunch)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    seed(session, true);
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();

    QImage desktop;
    QString onBuiltIn, onExternal;
    ASSERT_TRUE(waitUntil(
        [&] {
            desktop = session.rootPicture();
            onBuiltIn = OrvaneSession::shownOn(desktop, builtInScreen, downloadedIds());
            onExternal = OrvaneSession::shownOn(desktop, externalScreen, downloadedIds());
            return !onBuiltIn.isEmpty() && !onExternal.isEmpty();
        },
        60000))
        << "both screens show a new picture; " << session.output().toStdString();
    EXPECT_FALSE(m_service.requests(QStringLiteral("RandomPhotos")).isEmpty());
    EXPECT_EQ(qGray(desktop.pixel(640, 1)), 0) << "the built-in screen's top band is black";
    EXPECT_TRUE(OrvaneSession::near(desktop.pixel(1600, 1), OrvaneSession::bands(onExternal).first)) << "the external screen has no band";
    desktop.save(TestSandbox::artifactsDir() + u"/e2e-auto-change.png");

    ASSERT_TRUE(session.quit());
    const QMap<QString, QString> stored = library(session);
    for (const QString &id : {QStringLiteral("kept"), onBuiltIn, onExternal}) {
        EXPECT_EQ(stored.value(id), QStringLiteral("active")) << id.toStdString() << qtDebugText(stored);
        EXPECT_TRUE(QFileInfo::exists(session.pictureFolder() + u'/' + id + u".heic")) << id.toStdString();
    }
    const qint64 changedAt = session.settings()->lastRandomSetAt();
    EXPECT_GT(changedAt, longAgo) << "the change is stamped";
    QStringList lists;
    for (const ListPtr &l : session.database()->objects<LIST>())
        lists << l->id();
    EXPECT_FALSE(lists.isEmpty());

    // Relaunched: the same library, settings and lists.
    m_service.clearRequests();
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    ASSERT_TRUE(session.quit());
    for (const QString &id : {QStringLiteral("kept"), onBuiltIn, onExternal})
        EXPECT_TRUE(library(session).contains(id)) << id.toStdString();
    auto settings = session.settings();
    EXPECT_TRUE(settings->isRandomWallpaper());
    EXPECT_EQ(settings->randomWallpaperFrequency(), 6);
    EXPECT_TRUE(settings->isMakeTheNotchDisappear());
    QStringList listsAfter;
    for (const ListPtr &l : session.database()->objects<LIST>())
        listsAfter << l->id();
    EXPECT_EQ(listsAfter, lists);
}

TEST_F(AutoChange, AFailedChangeLosesNothing)
{
    const struct
    {
        const char *name;
        std::optional<FixtureFault> fault;
        int mount; // 0 none, 1 read-only folder, 2 full folder
    } cases[] = {
        {"picture address answers 404", FixtureFault::httpStatus(404), 0},
        {"picture address answers an HTML page", FixtureFault::answer(200, "text/html", "<html><body>Sign in</body></html>"), 0},
        {"read-only picture folder", std::nullopt, 1},
        {"full picture folder", std::nullopt, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clearScripts();
        m_service.clearRequests();
        if (c.fault)
            m_service.script(QStringLiteral("/img/wp/"), *c.fault);
        OrvaneSession session(m_x, m_service.baseUrl());
        seed(session);
        const QImage before = session.rootPicture();
        const QString folder = session.pictureFolder();
        session.startWith(c.mount == 1   ? OrvaneSession::readOnlyMount(folder)
                          : c.mount == 2 ? OrvaneSession::tinyMount(folder, 256, true)
                                         : QString());
        ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
        EXPECT_TRUE(waitUntil([&] { return session.output().contains("failed"); }, 60000))
            << "the change fails; " << session.output().toStdString();
        EXPECT_TRUE(session.isRunning());
        EXPECT_TRUE(session.rootPicture() == before) << "no screen changed";
        ASSERT_TRUE(session.quit());
        if (c.mount != 2)
            expectNothingLost(session);
        else
            EXPECT_EQ(library(session).value(QStringLiteral("kept")), QStringLiteral("active"));
    }
}

TEST_F(AutoChange, KilledWhileDownloading)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    seed(session);
    m_service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
    session.start();
    ASSERT_TRUE(waitUntil([&] { return m_service.heldCount() > 0; }, 60000)) << session.output().toStdString();
    session.kill();
    m_service.clearScripts();
    m_service.release();
    session.settings()->setIsRandomWallpaper(false); // no new change to muddle what is left

    // Relaunched: the database opens and the interrupted change left nothing half done.
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    ASSERT_TRUE(session.quit()) << session.output().toStdString();
    expectNothingLost(session);
    for (const QString &file : filesUnder(session.pictureFolder()))
        EXPECT_FALSE(file.endsWith(u".part")) << "the interrupted download's partial file is gone: " << file.toStdString();
}
