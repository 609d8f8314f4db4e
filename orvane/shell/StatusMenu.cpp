/*
 * Builds the tray menu once: each row is tied to a MenuActions slot, and its text comes from
 * Localize in the language current when the menu is made. Rows are made by addRow with an object
 * name, and row() later finds them by that name. customRows picks the title: a widget row or a
 * plain action. After construction, only hideDock changes, and its visibility follows the
 * preference's change signal.
 */
#include "StatusMenu.h"

#include "Icons.h"
#include "Localize.h"
#include "MenuActions.h"
#include "MenuTitleItemView.h"
#include "Preferences.h"

#include <QWidgetAction>

namespace {
// A row with one of the program's own symbols, in the menu's text colour (the icon theme's
// pictures would differ from desktop to desktop, or be missing).
QAction *addRow(QMenu *menu, const char *name, const QString &text, const char *symbol)
{
    // The object name set next is what row() matches on; a null symbol leaves the row without an
    // icon.
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (symbol)
        action->setIcon(Icons::icon(QString::fromLatin1(symbol), menu->palette().color(QPalette::Active, QPalette::WindowText)));
    return action;
}
} // namespace

StatusMenu::StatusMenu(MenuActions *actions, bool customRows, QWidget *parent)
    : QMenu(parent)
{
    Preferences *prefs = Preferences::shared();
    const QString language = prefs->currentLanguage();
    QAction *title = nullptr;
    if (customRows) {
        // Two connections on the view's click: the first triggers the action, so the openHome
        // connection made below on title reaches this row; the second closes the menu.
        auto *row = new QWidgetAction(this);
        auto *view = new MenuTitleItemView;
        row->setDefaultWidget(view);
        connect(view, &MenuTitleItemView::clicked, row, &QAction::trigger);
        connect(view, &MenuTitleItemView::clicked, this, &QMenu::close);
        addAction(row);
        title = row;
    } else {
        connect(addRow(this, "openPopover", Localize::text(QStringLiteral("ui.open_popover"), language), nullptr), &QAction::triggered,
                actions, &MenuActions::openPopover);
        title = addAction(Localize::text(QStringLiteral("Orvane"), language));
    }
    // Both branches leave title set, so naming it and wiring openHome here serves the widget row
    // and the plain one alike.
    title->setObjectName(QStringLiteral("title"));
    connect(title, &QAction::triggered, actions, &MenuActions::openHome);
    addSeparator();

    connect(addRow(this, "review", Localize::text(QStringLiteral("Review And Praise😍"), language), "hand.thumbsup"), &QAction::triggered,
            actions, &MenuActions::writeReview);
    connect(addRow(this, "share", Localize::text(QStringLiteral("Copy Share Link"), language), "square.and.arrow.up"), &QAction::triggered, actions,
            &MenuActions::copyShareAppLink);
    connect(addRow(this, "contact", Localize::text(QStringLiteral("Contact Us"), language), "ellipsis.message"), &QAction::triggered, actions,
            &MenuActions::contactUs);
    QAction *hideDock = addRow(this, "hideDock", Localize::text(QStringLiteral("Hide Dock Icon"), language), nullptr);
    connect(hideDock, &QAction::triggered, actions, &MenuActions::hideDockIcon);
    // Starts in step with the preference; the lambda's context is hideDock, so the connection ends
    // with the row.
    hideDock->setVisible(prefs->isShowIconInDock());
    connect(prefs, &Preferences::isShowIconInDockChanged, hideDock,
            [hideDock, prefs] { hideDock->setVisible(prefs->isShowIconInDock()); });
    connect(addRow(this, "checkUpdates", Localize::text(QStringLiteral("ui.check_updates"), language), "p.square"),
            &QAction::triggered, actions, &MenuActions::checkForUpdates);
    addSeparator();
    QAction *quit = addRow(this, "quit", Localize::text(QStringLiteral("ui.quit"), language), nullptr);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, actions, &MenuActions::quit);
}

// A linear search of this menu's own actions that returns the first match or null. Separators
// carry an empty name, so an empty name finds the first separator.
QAction *StatusMenu::row(const QString &name) const
{
    for (QAction *action : actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}
