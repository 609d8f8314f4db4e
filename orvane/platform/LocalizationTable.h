#pragma once

#include "Result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The localized texts built into the program: one folder per language code under :/l10n, plus
// the folder "Base" for languages without one; all the *.strings files of a folder form that
// language's one table. A lookup uses the language's folder when there is one, otherwise Base;
// a key missing from the table found gives none here and the key itself through text().
// A lookup may name one table of the folder (`table`: the file "<table>.strings") and another
// folder of language folders (`bundle`); empty names mean every file and the built-in tables.
class LocalizationTable
{
public:
    static constexpr char baseFolder[] = "Base";

    static std::optional<QString> find(const QString &key, const QString &language, const QString &table = {},
                                       const QString &bundle = {});
    static QString text(const QString &key, const QString &language, const QString &table = {},
                        const QString &bundle = {});

    // The language codes that have a folder of their own, sorted.
    static QStringList languages();

    // The language to start with: the first of the user's preferred languages (LANGUAGE, LANG...)
    // that has a folder, matched exactly or by its leading parts ("de-AT" finds "de"); else "en".
    static QString systemLanguage();
    static QString systemLanguage(const QStringList &preferred);

    // Reads the lines `"key" = "value";` of a table file (C escapes in the texts, /* */ and //
    // comments) into `entries`. Fails, naming the line of the first fault, on malformed text; the
    // entries before the fault are kept.
    static Result<void> parse(const QByteArray &bytes, QHash<QString, QString> &entries);

    // Tests point the tables at a folder of their own; an empty path restores the built-in ones.
    static void setRoot(const QString &root);
    static QString root();
};
