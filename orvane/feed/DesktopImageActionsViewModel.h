#pragma once

#include "PhotoCardViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Preferences;

// The set-as-desktop bar of a card: its main button sets the card's photo the way
// "preferences.isSetWallpaperForScreens" says (on: every screen, off: the main screen), the extra
// row under the chevron sets it the other way; labels and icons name what their tap does. The
// engine's answer reaches the card (which outlives the bar), not the bar. The bar's width: its
// widest row, at least 90 points, and never narrower than it has been. GUI thread only.
class DesktopImageActionsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PhotoCardViewModel *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(bool isSetWallpaperForScreens READ isSetWallpaperForScreens NOTIFY settingChanged)
    Q_PROPERTY(QString mainIcon READ mainIcon NOTIFY settingChanged)
    Q_PROPERTY(QString otherIcon READ otherIcon NOTIFY settingChanged)
    Q_PROPERTY(QString otherLabel READ otherLabel NOTIFY settingChanged)
    Q_PROPERTY(bool isShowingMoreActions READ isShowingMoreActions NOTIFY isShowingMoreActionsChanged)
    // The natural widths the view measures: the main button's content, and the extra row's.
    Q_PROPERTY(qreal mainNaturalWidth READ mainNaturalWidth WRITE setMainNaturalWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal extraNaturalWidth READ extraNaturalWidth WRITE setExtraNaturalWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal barWidth READ barWidth NOTIFY widthChanged)
    // The main button's minimum width: the bar less the chevron and the divider.
    Q_PROPERTY(qreal mainMinWidth READ mainMinWidth NOTIFY widthChanged)

public:
    static constexpr qreal minBarWidth = 90;
    static constexpr qreal chevronWidth = 20;
    static constexpr qreal dividerWidth = 1;

    explicit DesktopImageActionsViewModel(QObject *parent = nullptr);

    PhotoCardViewModel *card() const { return m_card; }
    void setCard(PhotoCardViewModel *card);
    bool isSetWallpaperForScreens() const;
    QString mainIcon() const;
    QString otherIcon() const;
    QString otherLabel() const;
    bool isShowingMoreActions() const { return m_isShowingMoreActions; }
    qreal mainNaturalWidth() const { return m_mainNatural; }
    void setMainNaturalWidth(qreal width);
    qreal extraNaturalWidth() const { return m_extraNatural; }
    void setExtraNaturalWidth(qreal width);
    qreal barWidth() const { return m_barWidth; }
    qreal mainMinWidth() const { return m_barWidth > 0 ? m_barWidth - chevronWidth - dividerWidth : 0; }

    // Main button: "pick_photo", then the photo is set as the setting says.
    Q_INVOKABLE void setAsDesktop();
    // Extra row: "pick_photo_from_ma", then the photo is set the other way; the setting stays.
    Q_INVOKABLE void setWithOtherMode();
    // Chevron: "toggle_photo_action", then the extra row folds in or out.
    Q_INVOKABLE void toggleMoreActions();

signals:
    void cardChanged();
    void settingChanged();
    void isShowingMoreActionsChanged();
    void widthChanged();

private:
    void log(const QString &event) const;
    void remeasure();

    QPointer<PhotoCardViewModel> m_card;
    QPointer<Preferences> m_prefs;
    bool m_isShowingMoreActions = false;
    qreal m_mainNatural = 0;
    qreal m_extraNatural = 0;
    qreal m_barWidth = 0;
};
