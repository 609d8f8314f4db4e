// test-options: xvfb monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0
#include "QtPrinters.h"
#include "PlatformTestUtil.h"
#include "RootWindowPixel.h"
#include "ScreenSource.h"
#include "X11DesktopPicture.h"
#include "XcbConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

ScreenInfo screenNamed(const char *id)
{
    for (const ScreenInfo &s : ScreenSource::shared()->screens()) {
        if (s.id == QLatin1String(id))
            return s;
    }
    ADD_FAILURE() << "no screen " << id;
    return {};
}

// Samples the corners and the centre of a rectangle of the root window.
QList<QColor> rootSamples(const QRect &r)
{
    QList<QColor> out;
    for (const QPoint p : {r.topLeft(), r.topRight(), r.center(), r.bottomLeft(), r.bottomRight()})
        out << rootPixel(p.x(), p.y());
    return out;
}

QList<QColor> all(const QColor &c)
{
    return QList<QColor>(5, c);
}

quint32 rootPixmap()
{
    XcbConnection c;
    return c.property32(c.root(), c.atom("_XROOTPMAP_ID"));
}

const QRect eDP(0, 0, 1280, 800);
const QRect hdmi(1280, 0, 640, 480);

} // namespace

TEST(X11DesktopPicture, EachMonitorShowsItsOwnPicture)
{
    QTemporaryDir dir;
    const QString red = writePicture(dir.filePath(QStringLiteral("red.png")), Qt::red, {300, 200});
    const QString blue = writePicture(dir.filePath(QStringLiteral("blue.png")), Qt::blue, {50, 400});
    X11DesktopPicture desktop;
    const ScreenInfo panel = screenNamed("eDP-1"), external = screenNamed("HDMI-1");

    ASSERT_TRUE(set(desktop, panel, red));
    ASSERT_TRUE(set(desktop, external, blue));

    EXPECT_EQ(rootSamples(eDP), all(Qt::red));
    EXPECT_EQ(rootSamples(hdmi), all(Qt::blue));
    EXPECT_EQ(rootPixel(1500, 700), QColor(Qt::black)); // root area that no monitor covers
    EXPECT_EQ(desktop.current(panel), red);
    EXPECT_EQ(desktop.current(external), blue);

    XcbConnection c;
    const quint32 pixmap = rootPixmap();
    EXPECT_NE(pixmap, 0u);
    EXPECT_EQ(c.property32(c.root(), c.atom("ESETROOT_PMAP_ID")), pixmap);
    EXPECT_EQ(c.geometry(pixmap)->size, QSize(1920, 1080));
}

TEST(X11DesktopPicture, ARewrittenFileIsShownAgainAndThePreviousPixmapFreed)
{
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("picture.png")), Qt::green);
    X11DesktopPicture desktop;
    const ScreenInfo panel = screenNamed("eDP-1");
    ASSERT_TRUE(set(desktop, panel, file));
    const quint32 first = rootPixmap();

    writePicture(file, Qt::yellow);
    ASSERT_TRUE(set(desktop, panel, file));
    EXPECT_EQ(rootSamples(eDP), all(Qt::yellow));
    EXPECT_EQ(desktop.current(panel), file);
    XcbConnection c;
    EXPECT_NE(rootPixmap(), first);
    EXPECT_FALSE(c.geometry(first)) << "the previous background pixmap is still allocated";
}

TEST(X11DesktopPicture, RefusedFilesLeaveTheScreenAsItWas)
{
    QTemporaryDir dir;
    const QString good = writePicture(dir.filePath(QStringLiteral("good.png")), Qt::magenta);
    QFile text(dir.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    const QString unreadable = writePicture(dir.filePath(QStringLiteral("locked.png")), Qt::cyan);
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    const bool permissionsApply = !QFileInfo(unreadable).isReadable(); // root reads anything

    X11DesktopPicture desktop;
    const ScreenInfo panel = screenNamed("eDP-1");
    ASSERT_TRUE(set(desktop, panel, good));
    const quint32 pixmap = rootPixmap();

    QStringList refused = {dir.filePath(QStringLiteral("missing.png")), text.fileName(), QStringLiteral("relative.png"), dir.path()};
    if (permissionsApply)
        refused << unreadable;
    for (const QString &file : refused) {
        QString error;
        EXPECT_FALSE(set(desktop, panel, file, &error)) << file.toStdString();
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        EXPECT_EQ(rootPixmap(), pixmap);
        EXPECT_EQ(rootSamples(eDP), all(Qt::magenta));
        EXPECT_EQ(desktop.current(panel), good);
    }
}

TEST(X11DesktopPicture, ReadBackReturnsHostileNamesExactly)
{
    QTemporaryDir dir;
    X11DesktopPicture desktop;
    const ScreenInfo external = screenNamed("HDMI-1");
    for (const QString &name : hostileFileNames()) {
        const QString file = writePicture(dir.filePath(name), Qt::darkGreen);
        ASSERT_TRUE(set(desktop, external, file)) << name.toStdString();
        EXPECT_EQ(desktop.current(external), file);
    }
}

// Only a pixmap left behind by a setter (announced in both properties) is freed: one that a
// running program still owns is not, and that program keeps its connection.
TEST(X11DesktopPicture, LeavesOtherProgramsPixmapsAlone)
{
    XcbConnection other;
    const xcb_pixmap_t theirs = xcb_generate_id(other.get());
    xcb_create_pixmap(other.get(), other.screen()->root_depth, theirs, other.root(), 1920, 1080);
    other.setProperty32(other.root(), other.atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, theirs);
    other.setProperty32(other.root(), other.atom("ESETROOT_PMAP_ID"), XCB_ATOM_PIXMAP, 0);
    ASSERT_TRUE(other.sync().ok());

    QTemporaryDir dir;
    X11DesktopPicture desktop;
    ASSERT_TRUE(set(desktop, screenNamed("HDMI-1"), writePicture(dir.filePath(QStringLiteral("p.png")), Qt::gray)));
    EXPECT_TRUE(other.sync().ok());
    EXPECT_TRUE(other.geometry(theirs));
    // A picture set by someone else since ours means our record no longer tells what is shown.
    EXPECT_EQ(desktop.current(screenNamed("eDP-1")), std::nullopt);
}

namespace {

// A window of another client, as a desktop program (or any program) shows it.
class ClientWindow
{
public:
    ClientWindow(const char *type, bool mapped, bool framed, QSize size)
    {
        const xcb_window_t root = x.root();
        xcb_window_t parent = root;
        if (framed) { // a window manager's frame around the client
            parent = xcb_generate_id(x.get());
            xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, parent, root, 0, 0, 1920, 1080, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(x.get(), parent);
        }
        const xcb_window_t w = xcb_generate_id(x.get());
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, w, parent, 0, 0, uint16_t(size.width()), uint16_t(size.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        x.setProperty32(w, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, x.atom(type));
        x.setProperty(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, QByteArray("pcmanfm-qt\0pcmanfm-qt\0", 22));
        if (mapped)
            xcb_map_window(x.get(), w);
        EXPECT_TRUE(x.sync().ok());
    }

private:
    XcbConnection x; // the windows go when it disconnects
};

} // namespace

// A desktop program's window over the root hides the root picture: the set fails, names the
// desktop and leaves the root as it was. Other windows, or a desktop window not shown, do not count.
TEST(X11DesktopPicture, ADesktopWindowOverTheRootFailsTheSet)
{
    QTemporaryDir dir;
    const QString red = writePicture(dir.filePath(QStringLiteral("red.png")), Qt::red);
    const ScreenInfo panel = screenNamed("eDP-1");
    const struct
    {
        const char *label, *type;
        bool mapped, framed;
        QSize size;
        const char *session; // XDG_CURRENT_DESKTOP
        const char *named;   // in the reason; nullptr when the set succeeds
    } cases[] = {
        {"LXQt's desktop", "_NET_WM_WINDOW_TYPE_DESKTOP", true, false, {1920, 1080}, "LXQt", "LXQt covers the X root window"},
        {"no session name: the window's class", "_NET_WM_WINDOW_TYPE_DESKTOP", true, false, {1920, 1080}, "", "pcmanfm-qt covers"},
        {"inside a window manager's frame", "_NET_WM_WINDOW_TYPE_DESKTOP", true, true, {1920, 1080}, "LXDE", "LXDE covers"},
        {"one desktop window per monitor", "_NET_WM_WINDOW_TYPE_DESKTOP", true, false, {1280, 800}, "LXQt", "LXQt covers"},
        {"a desktop window not shown", "_NET_WM_WINDOW_TYPE_DESKTOP", false, false, {1920, 1080}, "LXQt", nullptr},
        {"a small one (conky, a desklet)", "_NET_WM_WINDOW_TYPE_DESKTOP", true, false, {300, 200}, "", nullptr},
        {"an ordinary window", "_NET_WM_WINDOW_TYPE_NORMAL", true, false, {1920, 1080}, "LXQt", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        qputenv("XDG_CURRENT_DESKTOP", c.session);
        const ClientWindow window(c.type, c.mapped, c.framed, c.size);
        const quint32 before = rootPixmap();
        X11DesktopPicture desktop;
        QString error;
        EXPECT_EQ(set(desktop, panel, red, &error), c.named == nullptr) << error.toStdString();
        if (c.named) {
            EXPECT_TRUE(error.startsWith(QLatin1String(c.named))) << error.toStdString();
            EXPECT_EQ(rootPixmap(), before);
        }
    }
    qunsetenv("XDG_CURRENT_DESKTOP");
}
