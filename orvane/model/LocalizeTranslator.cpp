/*
 * Answers a qsTr key from the tables in Preferences' language; a null answer lets later
 * translators try.
 */
#include "LocalizeTranslator.h"

#include "LocalizationTable.h"
#include "Preferences.h"

QString LocalizeTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!sourceText || !*sourceText)
        return QString();
    return LocalizationTable::find(QString::fromUtf8(sourceText), Preferences::shared()->currentLanguage())
        .value_or(QString());
}
