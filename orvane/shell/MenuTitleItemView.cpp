/*
 * Lays out the title row as one label followed by a stretch, which keeps the name at the left
 * edge, and turns a left-button release inside the row into clicked.
 */
#include "MenuTitleItemView.h"

#include "Localize.h"
#include "Preferences.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

MenuTitleItemView::MenuTitleItemView(QWidget *parent)
    : QWidget(parent)
{
    auto *label = new QLabel(Localize::text(QStringLiteral("Orvane"), Preferences::shared()->currentLanguage()), this);
    QFont font = Theme::font(QStringLiteral("Lexend-Regular"), 18);
    font.setPointSize(18);
    label->setFont(font);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 12, 15, 15);
    layout->addWidget(label);
    layout->addStretch();
    setMinimumSize(160, 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MenuTitleItemView::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged out of the row and released outside it is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
