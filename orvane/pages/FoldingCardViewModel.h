#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Preferences;
class RoutedPageState;

// A settings card that folds under its title switch. The fold follows the title setting: each
// change of it to v folds the card to !v, animated when the card's own switch made the change
// (the view animates while `animatesFold` holds) and at once when it was made elsewhere. Between
// those changes the card's chevron folds and unfolds it without touching the setting. The card
// starts folded while the setting is off; its fold then lasts while the settings page stays open.
class FoldingCardViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)
    // True only while the fold the title switch asked for is applied: the view animates that
    // change of `collapsed` with the default animation.
    Q_PROPERTY(bool animatesFold READ animatesFold NOTIFY animatesFoldChanged)

public:
    // The title setting: its reader, its writer and its notification.
    struct TitleSetting
    {
        bool (Preferences::*read)() const;
        void (Preferences::*write)(bool);
        void (Preferences::*changed)();
    };

    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool animatesFold() const { return m_animatesFold; }

signals:
    void collapsedChanged();
    void animatesFoldChanged();

protected:
    // `section` names the card's fold in the page's state.
    FoldingCardViewModel(const QString &section, TitleSetting setting, QObject *parent);

    bool isTitleOn() const;
    // Stores the title setting as the card's switch asked: the fold that follows is animated.
    void switchTitle(bool on);

private:
    void followTitle();
    void setAnimatesFold(bool animates);

    QPointer<RoutedPageState> m_page; // the fold lasts as long as the settings page stays open
    QString m_section;
    TitleSetting m_setting;
    bool m_collapsed;
    bool m_switching = false; // the title setting is being stored by this card's switch
    bool m_animatesFold = false;
};
