#include "PopoverWindow.h"

#include "Clock.h"
#include "Dispatch.h"
#include "QmlContent.h"
#include "ThumbnailCache.h"
#include "WebEngineGraphics.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QQmlEngine>
#include <QShortcut>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

PopoverWindow::PopoverWindow(QQmlEngine *engine)
    : QQuickView(engine, nullptr)
{
    setObjectName(QStringLiteral("popover"));
    setTitle(QStringLiteral("Orvane"));
    setFlags(Qt::Tool | Qt::FramelessWindowHint);
    setColor(QColor(QStringLiteral("#222222")));
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(contentSize);
    setMinimumSize(contentSize);
    setMaximumSize(contentSize);
    // Closed, the popover holds no graphics resources (its OpenGL context and textures go).
    setPersistentGraphics(false);
    setPersistentSceneGraph(false);
    connect(this, &QWindow::activeChanged, this, &PopoverWindow::onActiveChanged);
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

PopoverWindow::~PopoverWindow() = default;

void PopoverWindow::showAt(const QPoint &topLeft)
{
    // Like a hosted view, the content is made when it first comes on screen.
    ++m_closings; // a release still waiting is for a closing that is over
    if (!m_contentLoaded) {
        WebEngineGraphics::prepare(); // before the first frame: web pages share its context
        m_contentLoaded = QmlContent::load(this, QmlContent::popover);
    }
    if (!isVisible()) {
        m_focusEvents.mark(); // what the server reports from here on is this showing's
        m_touched = false;
        m_placements.clear();
    }
    moveTo(topLeft);
    show();
    raise();
    requestActivate();
}

void PopoverWindow::moveTo(const QPoint &topLeft)
{
    // The server reports each move later, perhaps after the next one was asked for: a few recent
    // places are known as ours.
    constexpr qsizetype kept = 4;
    m_placements.append(topLeft);
    if (m_placements.size() > kept)
        m_placements.removeFirst();
    setPosition(topLeft);
}

bool PopoverWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        m_touched = true;
        break;
    case QEvent::Move:
        if (isVisible()) {
            // Scaled coordinates may come back a pixel off the place asked for.
            const QPoint at = position();
            const bool ours = std::any_of(m_placements.cbegin(), m_placements.cend(),
                                          [&](const QPoint &p) { return (p - at).manhattanLength() <= 2; });
            m_touched = m_touched || !ours;
        }
        break;
    default:
        break;
    }
    return QQuickView::event(event);
}

void PopoverWindow::dismiss(CloseReason reason)
{
    if (!isVisible())
        return;
    if (reason == CloseReason::FocusLoss)
        m_focusLostAtMs = Clock::shared()->nowMs();
    hide();
    const quint64 closing = ++m_closings;
    Dispatch::after(releaseContentAfterMs, this, [this, closing] {
        if (closing == m_closings && !isVisible())
            releaseContent();
    });
}

void PopoverWindow::releaseContent()
{
    if (!m_contentLoaded)
        return;
    // The managers keep every state the views show (the route, the feeds' photos): made again,
    // the content shows the same.
    setSource(QUrl()); // deletes the content and its component
    m_contentLoaded = false;
    releaseResources();
    if (QQmlEngine *qml = engine()) {
        qml->collectGarbage();
        qml->trimComponentCache();
    }
    QPixmapCache::clear();
    ThumbnailCache::shared()->clear(); // the cards' decoded pictures serve only the open popover
#ifdef __GLIBC__
    malloc_trim(0); // the freed pages go back to the system, not only to the allocator
#endif
}

bool PopoverWindow::wasJustClosedByFocusLoss() const
{
    if (m_focusLostAtMs < 0)
        return false;
    const qint64 since = Clock::shared()->nowMs() - m_focusLostAtMs;
    return since >= 0 && since < focusLossClickMs;
}

void PopoverWindow::focusWentElsewhere()
{
    // Hidden while it had the focus, the popover is told of that loss late, perhaps after it has
    // shown again: only a loss that the X server reports of this showing counts. Off X11 every
    // loss does.
    if (!m_focusEvents.lostFocusSinceMark().value_or(true))
        return;
    dismiss(CloseReason::FocusLoss);
}

void PopoverWindow::onActiveChanged()
{
    if (!isActive())
        focusWentElsewhere();
}
