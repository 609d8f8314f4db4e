/*
 * Loads QML into a frameless window, shows it, grabs its pixels and drives the pointer, and adds
 * helpers that scan images. Loading runs load, then loadQml, then show: the component is built
 * from text, the created object becomes the owned content under the window's content item, and the
 * window is sized to it. m_errors is cleared at each load and keeps the last failure.
 */
#include "QuickHarness.h"

#include "Localize.h"
#include "TestSandbox.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

QuickHarness::QuickHarness()
    : m_window(std::make_unique<QQuickWindow>())
{
    // Our modules keep their qmldir and QML files in the resources, under :/Orvane/...
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    Localize::attach(&m_engine);
    m_window->setFlag(Qt::FramelessWindowHint);
    m_window->setColor(Qt::black); // the popover is dark; tests may choose another
}

// Releases the content and then the window, both before the engine member is destroyed.
QuickHarness::~QuickHarness()
{
    m_content.reset();
    m_window.reset();
}

QQuickItem *QuickHarness::load(const QString &module, const QString &type, const QVariantMap &properties,
                               const QSizeF &size)
{
    // Example: "Orvane.Controls" and "ButtonView" give the text "import
    // Orvane.Controls\nButtonView {}\n".
    return loadQml(QStringLiteral("import %1\n%2 {}\n").arg(module, type).toUtf8(), properties, size);
}

QQuickItem *QuickHarness::loadQml(const QByteArray &qml, const QVariantMap &properties, const QSizeF &size)
{
    m_errors.clear();
    QQmlComponent component(&m_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/harness/View.qml")));
    if (component.isError()) {
        m_errors = component.errorString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    if (!object) {
        m_errors = component.errorString();
        return nullptr;
    }
    return show(object, size);
}

QQuickItem *QuickHarness::show(QObject *object, const QSizeF &size)
{
    // Ownership is taken before the type check, so an object that is not an item is still
    // destroyed by the next load or the destructor.
    m_content.reset(object);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        m_errors = QStringLiteral("the component is not an Item");
        return nullptr;
    }
    item->setParentItem(m_window->contentItem());
    // An empty size, the default, keeps the implicit size the item got on creation.
    if (!size.isEmpty())
        item->setSize(size);
    // Each side is at least 1; e.g. an item of 40.4 x 0 gives a 40 x 1 window.
    const QSize windowSize = QSizeF(qMax<qreal>(1, item->width()), qMax<qreal>(1, item->height())).toSize();
    m_window->resize(windowSize);
    m_window->contentItem()->setSize(windowSize);
    if (!m_window->isVisible()) {
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            m_errors = QStringLiteral("the window was not exposed");
    }
    leave(); // the pointer starts outside, not at the window's corner
    return item;
}

QImage QuickHarness::grab()
{
    QImage image = m_window->grabWindow();
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage QuickHarness::grab(QQuickItem *item)
{
    const QImage all = grab();
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Image pixels per window pixel; e.g. an 80-wide image of a 40-wide window gives 2, which
    // scales the item's scene rectangle into the image.
    const qreal scale = all.width() / qMax<qreal>(1, m_window->width());
    return all.copy(QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect());
}

void QuickHarness::save(const QImage &image, const QString &name) const
{
    image.save(QDir(TestSandbox::artifactsDir()).filePath(name + u".png"));
}

QPoint QuickHarness::scenePoint(QQuickItem *item, std::optional<QPointF> local) const
{
    // e.g. a 40 x 30 item without a local point gives (20, 15).
    const QPointF p = local.value_or(QPointF(item->width() / 2, item->height() / 2));
    return item->mapToScene(p).toPoint();
}

void QuickHarness::hover(QQuickItem *item, std::optional<QPointF> local)
{
    QTest::mouseMove(m_window.get(), scenePoint(item, local));
}

void QuickHarness::leave()
{
    // A move far outside the window ends every hover inside it. The point alternates: Qt drops
    // a move to the position the pointer already has (a new window included).
    static int n = 0;
    // n alternates between 1 and 0, giving (-101, -100), then (-100, -100).
    QTest::mouseMove(m_window.get(), QPoint(-100 - (++n % 2), -100));
}

void QuickHarness::click(QQuickItem *item, std::optional<QPointF> local)
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, scenePoint(item, local));
}

QQuickItem *QuickHarness::find(const QString &objectName) const
{
    return find(m_window->contentItem(), objectName);
}

// Depth-first with the parent before its children, so the first match in that order wins when
// names repeat.
QQuickItem *QuickHarness::find(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = find(child, objectName))
            return found;
    }
    return nullptr;
}

namespace Pixels {

int count(const QImage &image, const std::function<bool(const QColor &)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (match(image.pixelColor(x, y)))
                ++n;
        }
    }
    return n;
}

QRect bounds(const QImage &image, const std::function<bool(const QColor &)> &match)
{
    // Starts null; uniting it with each matching 1 x 1 rectangle grows it to their bounding box,
    // and it stays null when nothing matches.
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (match(image.pixelColor(x, y)))
                r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Every channel, alpha included, must be within tolerance; e.g. with 8, red 100 against 109
    // fails.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

int countDifferent(const QImage &image, const QColor &background, int tolerance)
{
    return count(image, [&](const QColor &c) { return !near(c, background, tolerance); });
}

QRect boundsDifferent(const QImage &image, const QColor &background, int tolerance)
{
    return bounds(image, [&](const QColor &c) { return !near(c, background, tolerance); });
}

} // namespace Pixels
