/*
 * Exposes the language setting to QML as one shared singleton. Reads and writes go straight to
 * Preferences, and Preferences' change signal is passed on as languageChanged.
 */
#include "L10n.h"

#include "Localize.h"
#include "Preferences.h"
#include "Shared.h"

#include <QJSEngine>

L10n *L10n::shared()
{
    return Shared<L10n>::instance([] { return std::unique_ptr<L10n>(new L10n); });
}

L10n *L10n::create(QQmlEngine *, QJSEngine *)
{
    L10n *l = shared();
    // CppOwnership keeps the JS engine from deleting the shared instance it is handed.
    QJSEngine::setObjectOwnership(l, QJSEngine::CppOwnership);
    return l;
}

L10n::L10n()
{
    connect(Preferences::shared(), &Preferences::currentLanguageChanged, this, &L10n::languageChanged);
}

QString L10n::language() const
{
    return Preferences::shared()->currentLanguage();
}

void L10n::setLanguage(const QString &language)
{
    Preferences::shared()->setCurrentLanguage(language);
}

QStringList L10n::languages() const
{
    return Localize::availableLanguages();
}

QString L10n::text(const QString &key) const
{
    return Localize::text(key, language());
}
