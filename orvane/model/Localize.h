#pragma once

#include <QString>
#include <QStringList>

class QQmlEngine;

// Interface texts by key ("ui.set_as_desktop", or a plain English phrase). A language with a table
// of its own answers from it; another language answers from the base table; a key that the table
// lacks answers itself.
class Localize
{
public:
    // The language to start with, derived from the system's preferred languages; "en" when the
    // program has none of them.
    static QString currentLanguage();

    // The text in the interface language the user chose (Preferences' currentLanguage).
    static QString text(const QString &key);
    static QString text(const QString &key, const QString &language);

    static QStringList availableLanguages();

    // Lets the engine's qsTr("ui.key") bindings resolve through these tables and relabel every
    // open view as soon as the interface language changes.
    static void attach(QQmlEngine *engine);
};
