/*
 * Builds the single "app" submenu, connects each row's triggered signal to a MenuActions slot and
 * names each row so that row() can find it later.
 */
#include "MainMenu.h"

#include "Localize.h"
#include "MenuActions.h"

MainMenu::MainMenu(MenuActions *actions, const QString &language, QWidget *parent)
    : QMenu(parent)
{
    setTitle(QStringLiteral("Main Menu"));
    auto *app = new QMenu(QStringLiteral("app"), this);
    app->menuAction()->setObjectName(QStringLiteral("app"));
    const auto addRow = [&](const char *name, const char *key, void (MenuActions::*handler)()) {
        QAction *row = app->addAction(Localize::text(QString::fromUtf8(key), language));
        row->setObjectName(QString::fromLatin1(name));
        connect(row, &QAction::triggered, actions, handler);
        return row;
    };
    addRow("contact", "Contact Us", &MenuActions::contactUs);
    addRow("hideDock", "Hide Dock Icon", &MenuActions::hideDockIcon);
    addRow("checkUpdates", "ui.check_updates", &MenuActions::checkForUpdates);
    addRow("quit", "ui.quit", &MenuActions::quit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addMenu(app);
}

// findChild searches recursively, so rows inside the "app" submenu are found too; an unknown name
// gives null.
QAction *MainMenu::row(const QString &name) const
{
    return findChild<QAction *>(name);
}
