// test-options: xvfb
#include "QtPrinters.h"
#include "ShellTestScope.h"
#include "TaskbarEntry.h"
#include "TestUtil.h"
#include "LaunchWindow.h"
#include "XcbConnection.h"

#include <gtest/gtest.h>

namespace {
void setCurrentDesktop(XcbConnection &x, quint32 desktop)
{
    x.setProperty32(x.root(), x.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, desktop);
    const Result<void> synced = x.sync();
    EXPECT_TRUE(synced.ok()) << synced.error().toStdString();
}
} // namespace

// A workspace change (the root window's _NET_CURRENT_DESKTOP) makes the engine re-apply the main
// screen's picture; writing the same desktop again is no change.
TEST(ShellX11, WorkspaceChangeCallsTheEnginesSync)
{
    XcbConnection x;
    ASSERT_TRUE(x.isValid());
    setCurrentDesktop(x, 0);
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    scope.launch();
    scope.services.take();
    auto syncs = [&] { return scope.services.calls.count(QStringLiteral("syncMainScreenAfterSpaceChange")); };

    setCurrentDesktop(x, 1);
    ASSERT_TRUE(waitUntil([&] { return syncs() == 1; }));
    setCurrentDesktop(x, 1); // the same desktop
    setCurrentDesktop(x, 2); // a change, which arrives after the write above
    ASSERT_TRUE(waitUntil([&] { return syncs() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(syncs(), 2);
}

// Without the taskbar entry, the popover and the launch window carry the skip states, so that
// taskbars and pagers leave them out; with it, they do not.
TEST(ShellX11, TaskbarEntryFollowsTheSetting)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    const QList<QWindow *> windows{delegate.popover(), delegate.window()};
    for (bool inTaskbar : {false, true, false}) {
        scope.prefs->setIsShowIconInDock(inTaskbar);
        for (QWindow *w : windows)
            EXPECT_EQ(TaskbarEntry::isSkippedByTaskbar(w), !inTaskbar) << w->objectName().toStdString() << inTaskbar;
    }
    // The states stay once the popover is on screen.
    delegate.togglePopover();
    ASSERT_TRUE(waitUntil([&] { return delegate.popover()->isExposed(); }));
    EXPECT_TRUE(TaskbarEntry::isSkippedByTaskbar(delegate.popover()));
}
