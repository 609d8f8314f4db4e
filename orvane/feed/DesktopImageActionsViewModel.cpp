/*
 * Backs a card's set-as-desktop bar. Each action logs an analytics event with the card's photo id,
 * then calls the card's setDesktopImage. The icons and the label flip with the preference read
 * through m_prefs. The view writes its measured natural widths in, and remeasure turns them into a
 * bar width that only grows; mainMinWidth is derived from that width.
 */
#include "DesktopImageActionsViewModel.h"

#include "Analytics.h"
#include "PhotoCardViewModel.h"
#include "Preferences.h"

#include <cmath>

DesktopImageActionsViewModel::DesktopImageActionsViewModel(QObject *parent)
    : QObject(parent)
    , m_prefs(Preferences::shared())
{
    // Every property that depends on the preference (flag, icons, label) notifies through
    // settingChanged, so this one forward covers all of them.
    connect(m_prefs, &Preferences::isSetWallpaperForScreensChanged, this, &DesktopImageActionsViewModel::settingChanged);
}

void DesktopImageActionsViewModel::setCard(PhotoCardViewModel *card)
{
    if (card == m_card)
        return;
    m_card = card;
    emit cardChanged();
}

bool DesktopImageActionsViewModel::isSetWallpaperForScreens() const
{
    // m_prefs is a QPointer, so once the preferences object is gone this reads as off and the
    // icons and label take their off values.
    return m_prefs && m_prefs->isSetWallpaperForScreens();
}

QString DesktopImageActionsViewModel::mainIcon() const
{
    return isSetWallpaperForScreens() ? QStringLiteral("display.2") : QStringLiteral("desktopcomputer");
}

QString DesktopImageActionsViewModel::otherIcon() const
{
    return isSetWallpaperForScreens() ? QStringLiteral("desktopcomputer") : QStringLiteral("display.2");
}

QString DesktopImageActionsViewModel::otherLabel() const
{
    return isSetWallpaperForScreens() ? QStringLiteral("ui.set_for_current_desktop")
                                      : QStringLiteral("ui.set_for_multiple_desktops");
}

void DesktopImageActionsViewModel::setMainNaturalWidth(qreal width)
{
    if (width == m_mainNatural)
        return;
    m_mainNatural = width;
    remeasure();
    emit widthChanged();
}

void DesktopImageActionsViewModel::setExtraNaturalWidth(qreal width)
{
    if (width == m_extraNatural)
        return;
    m_extraNatural = width;
    remeasure();
    emit widthChanged();
}

void DesktopImageActionsViewModel::remeasure()
{
    // The row that is shown demands its width; the bar keeps what it has reached.
    qreal width = qMax(m_barWidth, qMax(minBarWidth, m_mainNatural + dividerWidth + chevronWidth));
    // Worked example: main 60 gives 60 + 1 + 20 = 81, which is raised to 90. With the extra row
    // shown and measured at 120.4, the width becomes 121 after ceil. Folding the row again keeps
    // 121, because m_barWidth is part of the max.
    if (m_isShowingMoreActions)
        width = qMax(width, m_extraNatural);
    // An extra width measured before the main one is stored but only applied on a later call, once
    // the main width is positive.
    if (m_mainNatural > 0) // nothing measured yet: no width
        m_barWidth = std::ceil(width); // whole points, as the layouts place it
}

void DesktopImageActionsViewModel::log(const QString &event) const
{
    // With no card or no photo, the event still goes out, with an empty photo_id.
    const QString id = m_card && m_card->photo() ? m_card->photo()->id() : QString();
    Analytics::logEvent(event, {{QStringLiteral("photo_id"), id}});
}

void DesktopImageActionsViewModel::setAsDesktop()
{
    log(QStringLiteral("pick_photo"));
    // Passes no mode, unlike setWithOtherMode. The event is logged even when there is no card.
    if (m_card)
        m_card->setDesktopImage(std::nullopt);
}

void DesktopImageActionsViewModel::setWithOtherMode()
{
    log(QStringLiteral("pick_photo_from_ma"));
    if (m_card)
        m_card->setDesktopImage(std::optional<bool>(!isSetWallpaperForScreens()));
}

void DesktopImageActionsViewModel::toggleMoreActions()
{
    log(QStringLiteral("toggle_photo_action"));
    m_isShowingMoreActions = !m_isShowingMoreActions;
    emit isShowingMoreActionsChanged();
    // remeasure emits nothing itself, so the width is compared before and after to notify only on
    // a real change.
    const qreal before = m_barWidth;
    remeasure();
    if (m_barWidth != before)
        emit widthChanged();
}
