#pragma once

class QWindow;

// Whether a window has an entry in the taskbar (the "Dock icon" of the popover and the launch
// window): a normal window with one, or a tool window that taskbars and pagers skip. On X11 the
// skip states (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER) are set as well, since not
// every taskbar leaves tool windows out.
namespace TaskbarEntry {
void apply(QWindow *window, bool inTaskbar);
// X11 only: whether the window's _NET_WM_STATE holds _NET_WM_STATE_SKIP_TASKBAR.
bool isSkippedByTaskbar(QWindow *window);
} // namespace TaskbarEntry
