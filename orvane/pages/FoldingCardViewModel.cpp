/*
 * Keeps a card's fold in step with its title setting and saves the fold in the settings page's
 * routed state. switchTitle marks the write as the card's own. followTitle runs on the setting's
 * change signal and animates the fold only when that mark is set.
 */
#include "FoldingCardViewModel.h"

#include "Preferences.h"
#include "RoutedPageState.h"
#include "Router.h"

#include <QScopedValueRollback>

// The members are initialized in declaration order, so m_page and m_setting are ready when
// m_collapsed asks the page for the remembered fold. That fold defaults to folded when the setting
// is off.
FoldingCardViewModel::FoldingCardViewModel(const QString &section, TitleSetting setting, QObject *parent)
    : QObject(parent)
    , m_page(RoutedPageState::forPage(Router::preferences(), this))
    , m_section(section)
    , m_setting(setting)
    , m_collapsed(m_page->collapsed(section, !isTitleOn()))
{
    connect(Preferences::shared(), setting.changed, this, &FoldingCardViewModel::followTitle);
}

void FoldingCardViewModel::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    if (m_page)
        m_page->setCollapsed(m_section, collapsed);
    emit collapsedChanged();
}

bool FoldingCardViewModel::isTitleOn() const
{
    return (Preferences::shared()->*m_setting.read)();
}

void FoldingCardViewModel::switchTitle(bool on)
{
    // The mark is set only for the duration of the write and is restored on return, so followTitle
    // sees it only if the change signal arrives during the write.
    QScopedValueRollback switching(m_switching, true);
    (Preferences::shared()->*m_setting.write)(on);
}

void FoldingCardViewModel::followTitle()
{
    // The view reads `animatesFold` as `collapsed` changes, so it is set around that change only.
    const bool animated = m_switching && m_collapsed == isTitleOn();
    // Animates only a real flip. Turning the setting on while folded (collapsed true, setting
    // true) unfolds with animation. If the chevron had already unfolded the card, nothing changes
    // and nothing is flagged.
    if (animated)
        setAnimatesFold(true);
    setCollapsed(!isTitleOn());
    if (animated)
        setAnimatesFold(false);
}

void FoldingCardViewModel::setAnimatesFold(bool animates)
{
    m_animatesFold = animates;
    emit animatesFoldChanged();
}
