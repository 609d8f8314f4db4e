// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=300 serial
// The picture library page of the real program: pictures dropped into the picture folder show as
// its cards, a card's trash button moves the picture to the desktop's trash, and a relaunch shows
// the library as it was left.
#include "FixtureService.h"
#include "Library.h"
#include "OrvaneSession.h"
#include "ProfileFiles.h"
#include "Photo.h"
#include "QtPrinters.h"
#include "Shared.h"
#include "TestSandbox.h"

namespace {

// In the popover: the header's library button, and the page's cards (280 × 160 under its 52-high
// bar, the picture added last first) with the trash button in their bottom right corner.
constexpr int libraryButtonX = 202;
QRect libraryCard(int index)
{
    return QRect(0, 52 + 160 * index, 280, 160);
}
QPoint trashButton(int index)
{
    return libraryCard(index).bottomRight() + QPoint(-20, -20);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class LibraryPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isValid());
        ASSERT_TRUE(m_service.start());
    }

    // Whether the popover's shot shows the fixture picture `id` on the library card `index`.
    static bool showsCard(const QImage &shot, int index, const QString &id)
    {
        const auto [top, bottom] = OrvaneSession::bands(id);
        const QRect c = libraryCard(index);
        return !shot.isNull() && OrvaneSession::near(shot.pixel(c.center().x(), c.top() + 40), top)
            && OrvaneSession::near(shot.pixel(c.center().x(), c.bottom() - 40), bottom);
    }
    QImage popoverShot(OrvaneSession &session)
    {
        const std::optional<X11Window> popover = session.popover();
        return popover ? session.shot(*popover) : QImage();
    }
    // Opens the popover and its library page, waiting until card 0 shows `first`.
    bool openLibrary(OrvaneSession &session, const QString &first)
    {
        if (!session.openPopover())
            return false;
        const QPoint origin = session.popover()->rect.topLeft();
        // The button sits in the row above the list tabs; its exact height depends on the font.
        for (const int y : {40, 34, 46, 28}) {
            OrvaneSession::click(origin + QPoint(libraryButtonX, y));
            if (waitUntil([&] { return showsCard(popoverShot(session), 0, first); }, 5000))
                return true;
        }
        return false;
    }

    // The file names of the library's photos as stored (read while the program is not running).
    QStringList libraryFiles(OrvaneSession &session)
    {
        std::unique_ptr<RealmManager> db = session.database();
        Shared<RealmManager>::replace(db.get());
        QStringList files;
        for (const PhotoPtr &p : Library::defaultLibrary()->photos())
            files << p->filename();
        Shared<RealmManager>::reset();
        files.sort();
        return files;
    }

    XcbConnection m_x;
    FixtureService m_service;
};

} // namespace

TEST_F(LibraryPage, DroppedPicturesShowTrashRemovesOneAndARelaunchKeepsTheRest)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    session.seedImportingFolder();
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();

    // One after the other, so that their order in the library is known.
    const QString folder = session.pictureFolder();
    const auto thumbnails = [&] { return QDir(folder + u"/.thumb").entryList(QDir::Files).size(); };
    QMap<QString, QByteArray> bytes;
    for (const QString &id : {QStringLiteral("first-drop"), QStringLiteral("second-drop")}) {
        const qsizetype before = thumbnails();
        bytes[id] = FixturePictures::jpeg(id, QSize(1200, 800));
        writeFile(folder + u'/' + id + u".jpg", bytes[id]);
        ASSERT_TRUE(waitUntil([&] { return thumbnails() > before; }, 30000))
            << id.toStdString() << " is imported; " << session.output().toStdString();
    }

    ASSERT_TRUE(openLibrary(session, QStringLiteral("second-drop"))) << session.output().toStdString();
    EXPECT_TRUE(showsCard(popoverShot(session), 1, QStringLiteral("first-drop")));
    popoverShot(session).save(TestSandbox::artifactsDir() + u"/e2e-library-page.png");

    // The newest card's trash: its picture goes to the trash of this profile, its card away.
    const QPoint origin = session.popover()->rect.topLeft();
    const QString trashed = session.environment().value(QStringLiteral("XDG_DATA_HOME")) + u"/Trash/files/second-drop.jpg";
    for (int attempt = 0; attempt < 3 && QFileInfo::exists(folder + u"/second-drop.jpg"); ++attempt) {
        OrvaneWindows::hoverAndClick(origin + trashButton(0));
        waitUntil([&] { return !QFileInfo::exists(folder + u"/second-drop.jpg"); }, 5000);
    }
    EXPECT_FALSE(QFileInfo::exists(folder + u"/second-drop.jpg")) << session.output().toStdString();
    EXPECT_EQ(fileBytes(trashed), bytes.value(QStringLiteral("second-drop"))) << "kept whole in the trash";
    OrvaneWindows::moveTo(origin - QPoint(200, -200));
    EXPECT_TRUE(waitUntil([&] { return showsCard(popoverShot(session), 0, QStringLiteral("first-drop")); }, 10000))
        << "the other card moves up in its place";
    EXPECT_TRUE(session.isRunning());

    ASSERT_TRUE(session.quit()) << session.output().toStdString();
    EXPECT_EQ(libraryFiles(session), QStringList{QStringLiteral("first-drop.jpg")});

    // Relaunched: the page shows the library as it was left; the trashed picture does not return.
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    ASSERT_TRUE(openLibrary(session, QStringLiteral("first-drop"))) << session.output().toStdString();
    EXPECT_FALSE(showsCard(popoverShot(session), 1, QStringLiteral("second-drop")));
    ASSERT_TRUE(session.quit()) << session.output().toStdString();
    EXPECT_EQ(libraryFiles(session), QStringList{QStringLiteral("first-drop.jpg")});
    EXPECT_EQ(fileBytes(folder + u"/first-drop.jpg"), bytes.value(QStringLiteral("first-drop")));
}
