#include "Localize.h"

#include "LocalizationTable.h"
#include "LocalizeTranslator.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QQmlEngine>

QString Localize::currentLanguage()
{
    return LocalizationTable::systemLanguage();
}

QString Localize::text(const QString &key)
{
    return text(key, Preferences::shared()->currentLanguage());
}

QString Localize::text(const QString &key, const QString &language)
{
    return LocalizationTable::text(key, language);
}

QStringList Localize::availableLanguages()
{
    return LocalizationTable::languages();
}

void Localize::attach(QQmlEngine *engine)
{
    static LocalizeTranslator *translator = [] {
        auto *t = new LocalizeTranslator(QCoreApplication::instance());
        QCoreApplication::installTranslator(t);
        return t;
    }();
    Q_UNUSED(translator);
    static constexpr char attached[] = "_orvane_l10n_attached";
    if (engine->property(attached).toBool())
        return;
    engine->setProperty(attached, true);
    QObject::connect(Preferences::shared(), &Preferences::currentLanguageChanged, engine,
                     [engine] { engine->retranslate(); });
}
