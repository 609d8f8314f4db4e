#include "PopoverWindow.h"

#include "Clock.h"
#include "QmlContent.h"

#include <QCoreApplication>
#include <QShortcut>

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
    connect(this, &QWindow::activeChanged, this, &PopoverWindow::onActiveChanged);
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

PopoverWindow::~PopoverWindow() = default;

void PopoverWindow::showAt(const QPoint &topLeft)
{
    // Like a hosted view, the content is made when it first comes on screen.
    if (!m_contentLoaded)
        m_contentLoaded = QmlContent::load(this, QmlContent::popover);
    setPosition(topLeft);
    show();
    raise();
    requestActivate();
}

void PopoverWindow::dismiss(CloseReason reason)
{
    if (!isVisible())
        return;
    if (reason == CloseReason::FocusLoss)
        m_focusLostAtMs = Clock::shared()->nowMs();
    hide();
}

bool PopoverWindow::wasJustClosedByFocusLoss() const
{
    if (m_focusLostAtMs < 0)
        return false;
    const qint64 since = Clock::shared()->nowMs() - m_focusLostAtMs;
    return since >= 0 && since < focusLossClickMs;
}

void PopoverWindow::onActiveChanged()
{
    if (!isActive())
        dismiss(CloseReason::FocusLoss);
}
