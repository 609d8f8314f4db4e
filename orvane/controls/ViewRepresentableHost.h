#pragma once

#include <QQuickItem>

#include <functional>
#include <memory>

// The place in a Qt Quick scene of a view made in C++ (see ViewRepresentable): it owns the view,
// lays it out and runs its update step. In each orientation the view keeps to its own (implicit)
// size, centred, when it hugs its content at least at `defaultHighPriority`; otherwise, or when it
// has no size of its own, it takes the host's. The host's implicit size is the view's.
class ViewRepresentableHost : public QQuickItem
{
    Q_OBJECT

public:
    static constexpr float defaultLowPriority = 250;
    static constexpr float defaultHighPriority = 750;

    explicit ViewRepresentableHost(QQuickItem *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    // Takes `view` (replacing any view before it) with its update step, and runs that step once.
    void setView(std::unique_ptr<QQuickItem> view, std::function<void()> update);
    // Runs the view's update step: whatever its owner's state says of the view is applied again.
    void updateView();

    float contentHuggingPriority(Qt::Orientation orientation) const;
    void setContentHuggingPriority(float priority, Qt::Orientation orientation);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void layoutView();

    QQuickItem *m_view = nullptr; // a child of this item
    std::function<void()> m_update;
    float m_verticalHugging = defaultLowPriority;
    float m_horizontalHugging = defaultLowPriority;
};
