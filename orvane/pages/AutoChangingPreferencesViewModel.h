#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The auto-changing wallpaper card: whether it is folded (it starts folded while the
// auto-changing wallpaper is off, the title switch folds or unfolds it, and the fold lasts while
// the settings page stays open), and the interval picker. The picker's rows are in display order,
// each standing for a frequency code; choosing a row stores its code. A stored code that no row
// stands for selects no row and stays stored (the engine treats it as a day).
class RoutedPageState;

class AutoChangingPreferencesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)
    Q_PROPERTY(QStringList frequencyKeys READ frequencyKeys CONSTANT)
    // The rows' texts in the interface language.
    Q_PROPERTY(QStringList frequencyNames READ frequencyNames NOTIFY frequencyNamesChanged)
    Q_PROPERTY(int frequencyIndex READ frequencyIndex NOTIFY frequencyIndexChanged)

public:
    struct Frequency
    {
        const char *key;
        qint64 code;
    };
    static const QList<Frequency> &frequencies();

    explicit AutoChangingPreferencesViewModel(QObject *parent = nullptr);

    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    QStringList frequencyKeys() const;
    QStringList frequencyNames() const;
    // The row of the stored code; -1 when none stands for it.
    int frequencyIndex() const;

    Q_INVOKABLE void switchRandomWallpaper(bool on);
    Q_INVOKABLE void chooseFrequency(int index);

signals:
    void collapsedChanged();
    void frequencyIndexChanged();
    void frequencyNamesChanged();

private:
    QPointer<RoutedPageState> m_page; // the fold lasts as long as the settings page stays open
    bool m_collapsed;
};
