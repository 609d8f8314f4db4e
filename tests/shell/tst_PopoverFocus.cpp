// test-options: xvfb libs=Qt6::GuiPrivate
#include "QtPrinters.h"
#include "ShellTestScope.h"
#include "TestUtil.h"

#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace {
// What Qt's X11 backend passes on when the X server's report of a hidden window's focus loss
// found no new focus within Qt's wait: no window of ours is active.
void reportNoActiveWindow()
{
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
}
} // namespace

// The popover is closed and opened again at once while it has the focus. X reports the first
// showing's loss of the focus later, and on a busy machine Qt passes it on after the popover has
// shown again: before the new showing has the focus, or after the server has given it but before
// Qt has passed that on. Either way the new showing stays open. Once it has the focus, losing it
// closes the popover as ever.
TEST(PopoverFocus, ALateReportOfAnEarlierShowingsLossLeavesThePopoverOpen)
{
    for (const bool newFocusFirst : {false, true}) {
        SCOPED_TRACE(newFocusFirst ? "the new showing has the focus" : "before the new showing has the focus");
        ShellTestScope scope;
        scope.prefs->setIsLaunchSilently(true);
        AppDelegate &delegate = scope.launch();
        delegate.statusItemLeftClicked();
        PopoverWindow *popover = delegate.popover();
        ASSERT_TRUE(waitUntil([&] { return popover->isActive(); }, 30000));

        delegate.togglePopover();
        ASSERT_FALSE(popover->isVisible());
        delegate.togglePopover();
        ASSERT_TRUE(popover->isVisible());
        if (newFocusFirst) {
            ASSERT_TRUE(waitUntil([&] { return popover->isActive(); }, 30000));
            reportNoActiveWindow();
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(popover);
        } else {
            reportNoActiveWindow();
        }
        EXPECT_TRUE(popover->isVisible()) << "an earlier showing's loss closed the popover";
        EXPECT_FALSE(popover->wasJustClosedByFocusLoss());

        ASSERT_TRUE(waitUntil([&] { return popover->isActive(); }, 30000)) << "the new showing has the focus";
        QWindow elsewhere;
        elsewhere.resize(50, 50);
        elsewhere.show();
        elsewhere.requestActivate();
        EXPECT_TRUE(waitUntil([&] { return !popover->isVisible(); }, 30000)) << "losing the focus closes the popover";
        EXPECT_TRUE(popover->wasJustClosedByFocusLoss());
    }
}
