/*
 * Hosts one view made in C++. setView takes ownership of the view, makes it both a QObject child
 * and a visual child of the host, and then lays it out and runs its update step. The view is laid
 * out again whenever its implicit size, the host's geometry or a hugging priority changes.
 * layoutView copies the view's implicit size onto the host and sizes the view in each orientation
 * by that orientation's hugging priority.
 */
#include "ViewRepresentableHost.h"

ViewRepresentableHost::ViewRepresentableHost(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void ViewRepresentableHost::setView(std::unique_ptr<QQuickItem> view, std::function<void()> update)
{
    // The previous view is deleted before the new one is taken, and deleting it also drops its
    // connections to this host.
    delete m_view;
    m_view = view.release();
    m_update = std::move(update);
    if (m_view) {
        // As the view's QObject parent, the host deletes the view along with itself; as its parent
        // item, the host puts the view into the scene.
        m_view->setParent(this);
        m_view->setParentItem(this);
        connect(m_view, &QQuickItem::implicitWidthChanged, this, &ViewRepresentableHost::layoutView);
        connect(m_view, &QQuickItem::implicitHeightChanged, this, &ViewRepresentableHost::layoutView);
    }
    // A null view is allowed: the layout and the update step then return at once.
    layoutView();
    updateView();
}

void ViewRepresentableHost::updateView()
{
    if (m_view && m_update)
        m_update();
}

float ViewRepresentableHost::contentHuggingPriority(Qt::Orientation orientation) const
{
    return orientation == Qt::Vertical ? m_verticalHugging : m_horizontalHugging;
}

void ViewRepresentableHost::setContentHuggingPriority(float priority, Qt::Orientation orientation)
{
    (orientation == Qt::Vertical ? m_verticalHugging : m_horizontalHugging) = priority;
    layoutView();
}

void ViewRepresentableHost::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // At this point width() and height() already hold the new geometry, which the layout reads.
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutView();
}

void ViewRepresentableHost::layoutView()
{
    if (!m_view)
        return;
    setImplicitSize(m_view->implicitWidth(), m_view->implicitHeight());
    const auto extent = [](float hugging, qreal own, qreal offered) {
        // Example: with high hugging and an implicit width of 80 in a host 200 wide, the view is
        // 80 wide at x = 60. At low priority, or with an implicit width of 0, it takes the full
        // 200 at x = 0. An implicit size larger than the host is cut down to the host's size.
        return hugging >= defaultHighPriority && own > 0 ? std::min(own, offered) : offered;
    };
    const qreal w = extent(m_horizontalHugging, m_view->implicitWidth(), width());
    const qreal h = extent(m_verticalHugging, m_view->implicitHeight(), height());
    m_view->setSize({w, h});
    m_view->setPosition({(width() - w) / 2, (height() - h) / 2});
}
