#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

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

    // The text in currentLanguage(), the system-derived language. Interface texts follow the
    // language the user chose: their callers pass that setting (Preferences' currentLanguage).
    static QString text(const QString &key);
    static QString text(const QString &key, const QString &language);

    // The text of `key` in `language` from one table of a bundle: `table` names the file
    // "<table>.strings" of each language folder (empty: all of them), `bundle` a folder of
    // language folders (empty: the program's own). Base, then the key itself, as above.
    static QString lookup(const QString &key, const QString &table, const QString &bundle, const QString &language);

    // The text in currentLanguage() used as a format: each %1 ... %99 replaced by that argument,
    // in one pass (an argument's own "%2" stays as it is).
    static QString format(const QString &key, const QStringList &arguments);
    // The same with one argument written for the language's locale (a number with its digit
    // grouping and decimal mark; other values as text).
    static QString localizedFormat(const QString &key, const QVariant &argument);
    // The two forms in English, from the given table and bundle.
    static QString format(const QString &key, const QStringList &arguments, const QString &table,
                          const QString &bundle);
    static QString localizedFormat(const QString &key, const QVariant &argument, const QString &table,
                                   const QString &bundle);

    static QStringList availableLanguages();

    // Lets the engine's qsTr("ui.key") bindings resolve through these tables and relabel every
    // open view as soon as the interface language changes.
    static void attach(QQmlEngine *engine);
};
