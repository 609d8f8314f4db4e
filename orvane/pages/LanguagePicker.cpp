/*
 * Offers a language code list fixed at construction and names each code in the current language.
 * The language's change signal refreshes both the names and the selection. Choosing a new language
 * stores it, then starts the shared change chain.
 */
#include "LanguagePicker.h"

#include "LanguageChange.h"
#include "Localize.h"
#include "LocalizationTable.h"
#include "Preferences.h"

LanguagePicker::LanguagePicker(QObject *parent)
    : QObject(parent)
    , m_codes(languageCodes())
{
    // One signal serves both names and currentIndex, because both depend on the stored language.
    connect(Preferences::shared(), &Preferences::currentLanguageChanged, this, &LanguagePicker::languageChanged);
}

QStringList LanguagePicker::languageCodes()
{
    QStringList codes = Localize::availableLanguages();
    codes.removeAll(QString::fromLatin1(LocalizationTable::baseFolder));
    return codes;
}

QStringList LanguagePicker::names() const
{
    QStringList out;
    for (const QString &code : m_codes)
        out << Localize::text(u"language." + code, Preferences::shared()->currentLanguage());
    return out;
}

int LanguagePicker::currentIndex() const
{
    // indexOf gives -1 when the stored language is not in the list.
    return int(m_codes.indexOf(Preferences::shared()->currentLanguage()));
}

void LanguagePicker::choose(int index)
{
    if (index < 0 || index >= m_codes.size())
        return;
    Preferences *prefs = Preferences::shared();
    const QString code = m_codes.at(index);
    // Choosing the current language returns before storing, so no chain starts and no check-in is
    // sent.
    if (prefs->currentLanguage() == code)
        return;
    prefs->setCurrentLanguage(code);
    LanguageChange::shared()->handleLanguageChange();
}
