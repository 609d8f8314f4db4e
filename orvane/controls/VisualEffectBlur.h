#pragma once

#include <QQuickItem>

#include <memory>

// The blur a view puts behind its content: a Qt Quick effect item (BlurEffect.qml) placed over
// what it blurs.
namespace VisualEffectBlur {

// Holds the blur effect item made for a view, for as long as it lives, and lets it go with itself.
class Coordinator
{
public:
    // Takes the effect item; it must have no QObject parent (this holder owns it).
    explicit Coordinator(std::unique_ptr<QQuickItem> visualEffectView)
        : m_visualEffectView(std::move(visualEffectView))
    {
    }

    QQuickItem *visualEffectView() const { return m_visualEffectView.get(); }

private:
    const std::unique_ptr<QQuickItem> m_visualEffectView;
};

} // namespace VisualEffectBlur
