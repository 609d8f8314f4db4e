#pragma once

#include <QMenu>

class MenuActions;

// The menu of the tray icon, built once with the texts of the language in force: the title row,
// the site links, the share link, "Hide Dock Icon" (shown while the taskbar entry is on), the
// update check and quit (Ctrl+Q). A tray that cannot carry a custom row (StatusNotifierItem) gets
// a plain title row, and before it a row that opens the popover: such hosts may open the menu on
// a left click (GNOME's AppIndicator extension), leaving the popover to a double click. Rows
// carry object names ("openPopover", "title", "review", "share", "contact", "hideDock",
// "checkUpdates", "quit").
class StatusMenu : public QMenu
{
    Q_OBJECT
public:
    StatusMenu(MenuActions *actions, bool customRows, QWidget *parent = nullptr);

    QAction *row(const QString &name) const;
};
