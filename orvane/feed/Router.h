#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class RoutedPageState;

// The popover's navigation: which page, if any, covers the home page (`current`, null for the
// home page alone) and the routes opened so far, oldest first (the last one is `current`).
// One shared instance outlives every view, so the page shown survives closing the popover, and so
// does what that page shows (pageState) for as long as its route stays open. Main thread only.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    Q_PROPERTY(QString pictures READ pictures CONSTANT)
    Q_PROPERTY(QString preferences READ preferences CONSTANT)

public:
    // The routes that open a page; any other text is kept like these but opens none.
    static QString pictures() { return QStringLiteral("Pictures"); }
    static QString preferences() { return QStringLiteral("Preferences"); }

    static Router *shared();
    static Router *create(QQmlEngine *, QJSEngine *);

    // Takes a parent so that QML, finding no default constructor, asks create() for the shared
    // instance instead of making its own.
    explicit Router(QObject *parent) : QObject(parent) {}

    QString current() const { return m_current; }
    QStringList history() const { return m_history; }

    // Opens `route` over the current page; the route already shown changes nothing.
    Q_INVOKABLE void navigate(const QString &route);
    // Returns to the route opened before the current one, or to the home page; with no route
    // open it changes nothing.
    Q_INVOKABLE void back();

    // The state of the page of `route` while that route is the current one (made on first use);
    // null for any other route. Leaving the route lets it go.
    RoutedPageState *pageState(const QString &route);

signals:
    void currentChanged();
    void historyChanged();

private:
    void leavePage();

    QString m_current; // null: the home page alone
    QStringList m_history;
    QPointer<RoutedPageState> m_pageState; // of the current route's page

};
