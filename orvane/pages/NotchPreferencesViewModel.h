#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The notch card: whether the card is folded, and the two notch options' reactions. A switch by
// the user stores the option and has the engine set the current pictures again at once (once per
// switch); the title option also folds the card when off and unfolds it when on. The card starts
// folded while the notch is not hidden; its fold then lasts while the settings page stays open.
class RoutedPageState;

class NotchPreferencesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)

public:
    explicit NotchPreferencesViewModel(QObject *parent = nullptr);

    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    Q_INVOKABLE void switchMakeTheNotchDisappear(bool on);
    Q_INVOKABLE void switchEnableOnMacBookScreenOnly(bool on);

signals:
    void collapsedChanged();

private:
    QPointer<RoutedPageState> m_page; // the fold lasts as long as the settings page stays open
    bool m_collapsed;
};
