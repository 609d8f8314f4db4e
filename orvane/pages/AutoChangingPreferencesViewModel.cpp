/*
 * Backs the auto-changing wallpaper card. A fixed table maps picker rows to stored frequency
 * codes, and the title switch goes through the folding base. Every read asks Preferences afresh,
 * so nothing is cached here. Preferences signals re-announce the picker's properties.
 */
#include "AutoChangingPreferencesViewModel.h"

#include "Localize.h"
#include "Preferences.h"

const QList<AutoChangingPreferencesViewModel::Frequency> &AutoChangingPreferencesViewModel::frequencies()
{
    // Row order is display order, not code order: row 2 ("every 6 hours") stores code 4. The table
    // is built once, on first call, and every instance shares it.
    static const QList<Frequency> rows{
        {"ui.random_pictures_every_1_weeks", 5}, {"ui.random_pictures_every_day", 1},
        {"ui.random_pictures_every_6_hours", 4}, {"ui.random_pictures_every_3_hours", 3},
        {"ui.random_pictures_every_1_hours", 2}, {"ui.random_pictures_every_30_mins", 6},
    };
    return rows;
}

AutoChangingPreferencesViewModel::AutoChangingPreferencesViewModel(QObject *parent)
    : FoldingCardViewModel(QStringLiteral("autoChanging"),
                           {&Preferences::isRandomWallpaper, &Preferences::setIsRandomWallpaper,
                            &Preferences::isRandomWallpaperChanged},
                           parent)
{
    // A frequency stored from anywhere moves the selected row, and a language change renames the
    // rows.
    connect(Preferences::shared(), &Preferences::randomWallpaperFrequencyChanged, this,
            &AutoChangingPreferencesViewModel::frequencyIndexChanged);
    connect(Preferences::shared(), &Preferences::currentLanguageChanged, this,
            &AutoChangingPreferencesViewModel::frequencyNamesChanged);
}

QStringList AutoChangingPreferencesViewModel::frequencyKeys() const
{
    QStringList keys;
    for (const Frequency &f : frequencies())
        keys << QString::fromLatin1(f.key);
    return keys;
}

QStringList AutoChangingPreferencesViewModel::frequencyNames() const
{
    const QString language = Preferences::shared()->currentLanguage();
    QStringList names;
    for (const Frequency &f : frequencies())
        names << Localize::text(QString::fromLatin1(f.key), language);
    return names;
}

int AutoChangingPreferencesViewModel::frequencyIndex() const
{
    // Searches the rows for the stored code: a stored 3 gives row 3, and a stored 7 matches no row
    // and gives -1.
    const qint64 code = Preferences::shared()->randomWallpaperFrequency();
    const QList<Frequency> &rows = frequencies();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).code == code)
            return int(i);
    }
    return -1;
}

void AutoChangingPreferencesViewModel::switchRandomWallpaper(bool on)
{
    switchTitle(on);
}

void AutoChangingPreferencesViewModel::chooseFrequency(int index)
{
    // Ignores out-of-range rows, including the -1 of an empty selection, so the stored code stays
    // as it is.
    if (index < 0 || index >= frequencies().size())
        return;
    Preferences::shared()->setRandomWallpaperFrequency(frequencies().at(index).code);
}
