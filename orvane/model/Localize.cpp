/*
 * Thin front over LocalizationTable, plus formatting. A looked-up text is used as a format whose
 * %n markers are replaced in one pass, with a number optionally written for the locale first. The
 * key-only forms use the system-derived language; the forms with table and bundle always use
 * English. attach installs one LocalizeTranslator for the whole process and ties each QML engine
 * to Preferences' language change.
 */
#include "Localize.h"

#include "LocalizationTable.h"
#include "LocalizeTranslator.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlEngine>

QString Localize::currentLanguage()
{
    return LocalizationTable::systemLanguage();
}

QString Localize::text(const QString &key)
{
    return text(key, currentLanguage());
}

QString Localize::text(const QString &key, const QString &language)
{
    return LocalizationTable::text(key, language);
}

namespace {

const QString english = QStringLiteral("en");

// Reads at most two digits after '%'. "%1 of %2" with ["3", "10"] gives "3 of 10". "%3" with two
// arguments, "%0" and a lone "%" are kept as written. "%123" is argument 12 followed by "3".
QString substituted(const QString &format, const QStringList &arguments)
{
    QString out;
    out.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == u'%') {
            qsizetype end = i + 1;
            int number = 0;
            while (end < format.size() && end - i <= 2 && format.at(end).isDigit())
                number = number * 10 + format.at(end++).digitValue();
            if (end > i + 1 && number >= 1 && number <= arguments.size()) {
                out += arguments.at(number - 1);
                // Skips past the digits just read. Inserted text is never scanned again, so a "%2"
                // inside an argument stays.
                i = end - 1;
                continue;
            }
        }
        out += format.at(i);
    }
    return out;
}

QString localized(const QVariant &value, const QString &language)
{
    // Integers of every width get the locale's digit grouping, e.g. 1234567 in "en" is
    // "1,234,567". Floating values use the shortest exact form.
    const QLocale locale(language);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return locale.toString(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return locale.toString(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace

QString Localize::lookup(const QString &key, const QString &table, const QString &bundle, const QString &language)
{
    return LocalizationTable::text(key, language, table, bundle);
}

QString Localize::format(const QString &key, const QStringList &arguments)
{
    return substituted(lookup(key, {}, {}, currentLanguage()), arguments);
}

QString Localize::localizedFormat(const QString &key, const QVariant &argument)
{
    const QString language = currentLanguage();
    return substituted(lookup(key, {}, {}, language), {localized(argument, language)});
}

QString Localize::format(const QString &key, const QStringList &arguments, const QString &table,
                         const QString &bundle)
{
    // These forms pass English, not currentLanguage().
    return substituted(lookup(key, table, bundle, english), arguments);
}

QString Localize::localizedFormat(const QString &key, const QVariant &argument, const QString &table,
                                  const QString &bundle)
{
    return substituted(lookup(key, table, bundle, english), {localized(argument, english)});
}

QStringList Localize::availableLanguages()
{
    return LocalizationTable::languages();
}

void Localize::attach(QQmlEngine *engine)
{
    // Made once per process and parented to the application, so later engines share the one
    // installed translator.
    static LocalizeTranslator *translator = [] {
        auto *t = new LocalizeTranslator(QCoreApplication::instance());
        QCoreApplication::installTranslator(t);
        return t;
    }();
    Q_UNUSED(translator);
    static constexpr char attached[] = "_orvane_l10n_attached";
    // A flag stored on the engine keeps a second attach from adding a second connection.
    if (engine->property(attached).toBool())
        return;
    engine->setProperty(attached, true);
    // The engine is the connection's context, so the connection ends when that engine is
    // destroyed.
    QObject::connect(Preferences::shared(), &Preferences::currentLanguageChanged, engine,
                     [engine] { engine->retranslate(); });
}
