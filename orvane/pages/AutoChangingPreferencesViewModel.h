#pragma once

#include "FoldingCardViewModel.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The auto-changing wallpaper card: its fold (see FoldingCardViewModel; the title switch turns the
// auto-changing wallpaper on and off and does nothing else), and the interval picker. The
// picker's rows are in display order, each standing for a frequency code; choosing a row stores
// its code. A stored code that no row stands for selects no row and stays stored (the engine
// treats it as a day).
class AutoChangingPreferencesViewModel : public FoldingCardViewModel
{
    Q_OBJECT
    QML_ELEMENT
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

    QStringList frequencyKeys() const;
    QStringList frequencyNames() const;
    // The row of the stored code; -1 when none stands for it.
    int frequencyIndex() const;

    Q_INVOKABLE void switchRandomWallpaper(bool on);
    Q_INVOKABLE void chooseFrequency(int index);

signals:
    void frequencyIndexChanged();
    void frequencyNamesChanged();
};
