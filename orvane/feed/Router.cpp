#include "Router.h"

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
    emit historyChanged();
    emit currentChanged();
}

void Router::back()
{
    if (m_history.isEmpty())
        return;
    m_history.removeLast();
    m_current = m_history.isEmpty() ? QString() : m_history.constLast();
    emit historyChanged();
    emit currentChanged();
}
