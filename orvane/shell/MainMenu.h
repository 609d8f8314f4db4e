#pragma once

#include <QMenu>

class MenuActions;

// The application's main menu, "Main Menu": one row "app" whose submenu holds "Contact Us",
// "Hide Dock Icon", the update check and quit (Ctrl+Q), doing what the same rows of the tray menu
// do. Built once, with the texts of the language setting at that moment. Desktops with a global
// menu bar show it for the program (GlobalMenu). Rows carry object names ("app", "contact",
// "hideDock", "checkUpdates", "quit").
class MainMenu : public QMenu
{
    Q_OBJECT
public:
    MainMenu(MenuActions *actions, const QString &language, QWidget *parent = nullptr);

    QAction *row(const QString &name) const;
};
