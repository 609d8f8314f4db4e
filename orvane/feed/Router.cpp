#include "Router.h"

#include "RoutedPageState.h"
#include "Shared.h"

#include <QJSEngine>

Router *Router::shared()
{
    return Shared<Router>::instance([] { return std::make_unique<Router>(nullptr); });
}

Router *Router::create(QQmlEngine *, QJSEngine *)
{
    Router *r = shared();
    QJSEngine::setObjectOwnership(r, QJSEngine::CppOwnership);
    return r;
}

void Router::navigate(const QString &route)
{
    // A null text would read as "no route" later: an empty route is still a route.
    const QString r = route.isNull() ? QStringLiteral("") : route;
    if (!m_current.isNull() && m_current == r)
        return;
    m_history.append(r);
    m_current = r;
    leavePage();
    emit historyChanged();
    emit currentChanged();
}

void Router::back()
{
    if (m_history.isEmpty())
        return;
    m_history.removeLast();
    m_current = m_history.isEmpty() ? QString() : m_history.constLast();
    leavePage();
    emit historyChanged();
    emit currentChanged();
}

void Router::leavePage()
{
    // A page left, even for the same route shown again, is built afresh next time.
    delete m_pageState;
}

RoutedPageState *Router::pageState(const QString &route)
{
    if (m_current.isNull() || route != m_current)
        return nullptr;
    if (!m_pageState)
        m_pageState = new RoutedPageState(this);
    return m_pageState;
}
