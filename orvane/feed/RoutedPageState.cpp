/*
 * Holds a routed page's scroll offset and section folds. forPage prefers Router's state for the
 * open route; otherwise the state is a child of the page and goes with it.
 */
#include "RoutedPageState.h"

#include "Router.h"

RoutedPageState::RoutedPageState(QObject *parent)
    : QObject(parent)
{
}

RoutedPageState *RoutedPageState::forPage(const QString &route, QObject *page)
{
    if (RoutedPageState *open = Router::shared()->pageState(route))
        return open;
    return new RoutedPageState(page);
}

void RoutedPageState::setContentOffset(qreal offset)
{
    offset = std::max<qreal>(0, offset);
    if (qFuzzyCompare(1 + offset, 1 + m_contentOffset))
        return;
    m_contentOffset = offset;
    emit contentOffsetChanged();
}

bool RoutedPageState::collapsed(const QString &section, bool initially)
{
    // The first query fixes the default; a different `initially` later is ignored.
    if (!m_collapsed.contains(section))
        m_collapsed.insert(section, initially);
    return m_collapsed.value(section);
}

void RoutedPageState::setCollapsed(const QString &section, bool collapsed)
{
    m_collapsed.insert(section, collapsed);
}
