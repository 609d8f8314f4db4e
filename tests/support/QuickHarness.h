#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <memory>

class QQuickItem;

// Loads views of our QML modules into a window on the test's platform (offscreen by default,
// Xvfb when the test asks for it), renders them and reads their pixels; moves the pointer for
// hover and clicks. The engine resolves qsTr("ui.key") through our tables like the application.
//
//   QuickHarness ui;
//   QQuickItem *button = ui.load("Orvane.Controls", "ButtonView", {{"imageSystemName", "gearshape"}}, {40, 40});
//   ui.hover(button);
//   QImage pixels = ui.grab(button);
class QuickHarness
{
public:
    QuickHarness();
    ~QuickHarness();

    QQmlEngine &engine() { return m_engine; }
    QQuickWindow &window() { return *m_window; }

    // Makes `type` of `module` with the given properties (required ones included) the window's
    // content; `size` sets the item's size, otherwise it keeps its implicit size. The window
    // takes the item's size. Null when it cannot be made (errors() tells why).
    QQuickItem *load(const QString &module, const QString &type, const QVariantMap &properties = {},
                     const QSizeF &size = {});
    // The same from QML text with its own imports.
    QQuickItem *loadQml(const QByteArray &qml, const QVariantMap &properties = {}, const QSizeF &size = {});
    QString errors() const { return m_errors; }

    // Renders the window and returns its pixels (logical pixels: the window is at scale 1).
    QImage grab();
    // The pixels of the item's rectangle in the window.
    QImage grab(QQuickItem *item);
    // Saves a grab under the artifacts folder (for a look at a failing view).
    void save(const QImage &image, const QString &name) const;

    // Moves the pointer over a point of the item (its centre by default), or out of the window.
    void hover(QQuickItem *item, std::optional<QPointF> local = std::nullopt);
    void leave();
    void click(QQuickItem *item, std::optional<QPointF> local = std::nullopt);

    // The item called `objectName` under the content (visible or not), or null.
    QQuickItem *find(const QString &objectName) const;
    static QQuickItem *find(QQuickItem *root, const QString &objectName);

private:
    QQuickItem *show(QObject *object, const QSizeF &size);
    QPoint scenePoint(QQuickItem *item, std::optional<QPointF> local) const;

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_content;
    QString m_errors;
};

// Reading pixels of a grab.
namespace Pixels {
// How many pixels satisfy `match`.
int count(const QImage &image, const std::function<bool(const QColor &)> &match);
// The smallest rectangle holding every pixel that satisfies `match` (empty when none does).
QRect bounds(const QImage &image, const std::function<bool(const QColor &)> &match);
// Pixels that differ from `background` by more than `tolerance` in some channel.
int countDifferent(const QImage &image, const QColor &background, int tolerance = 16);
QRect boundsDifferent(const QImage &image, const QColor &background, int tolerance = 16);
bool near(const QColor &a, const QColor &b, int tolerance = 8);
} // namespace Pixels
