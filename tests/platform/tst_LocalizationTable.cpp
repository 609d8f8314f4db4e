/*
 * Tests the strings-file parser and the language lookup. parse fills a hash from "key" = "value";
 * entries, skipping block and line comments, decoding backslash escapes, accepting several entries
 * on one line, and reporting a fault with its line number. systemLanguage picks the first
 * preferred code that has a folder under the root given to setRoot. The tables shipped in the
 * :/l10n resource must all parse, and every other language must carry each English key with the
 * same numbered placeholders.
 */
#include "LocalizationTable.h"
#include "QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LocalizationTable, ParsesStringsFiles)
{
    const QByteArray text = R"(/* A comment
   over two lines */
"ui.select" = "Select";
// a line comment
"ui.quote"="He said \"hi\"\\n";   "ui.lines" = "a\nb\tc";
"Make the notch disappear" = "Make the notch disappear";
"ui.unicode" = "caf\U00e9 \u2014 日本";
)";
    QHash<QString, QString> entries;
    const Result<void> parsed = LocalizationTable::parse(text, entries);
    ASSERT_TRUE(parsed.ok()) << parsed.error().toStdString();
    EXPECT_EQ(entries.size(), 5);
    EXPECT_EQ(entries.value(QStringLiteral("ui.select")), QStringLiteral("Select"));
    // In the file, \\n is an escaped backslash followed by n, so the value ends in a literal
    // backslash and the letter n, not in a newline.
    EXPECT_EQ(entries.value(QStringLiteral("ui.quote")), QStringLiteral("He said \"hi\"\\n"));
    // Here the file text holds backslash escapes, and they must decode to a real newline and a
    // real tab.
    EXPECT_EQ(entries.value(QStringLiteral("ui.lines")), QStringLiteral("a\nb\tc"));
    EXPECT_EQ(entries.value(QStringLiteral("ui.unicode")), QStringLiteral("caf\u00e9 \u2014 日本"));
}

TEST(LocalizationTable, ReportsTheLineOfAFault)
{
    const struct { QByteArray text; const char *error; } cases[] = {
        {"\"a\" = \"b\";\n\"c\" = \"d\"\n", "line 2"},     // no semicolon
        {"\n\n\"a\" \"b\";", "line 3"},                   // no equals sign
        {"\"a\" = \"unterminated;\n", "line 1"},
        {"key = \"value\";", "line 1"},                  // unquoted key
    };
    for (const auto &c : cases) {
        QHash<QString, QString> entries;
        const Result<void> parsed = LocalizationTable::parse(c.text, entries);
        EXPECT_FALSE(parsed.ok()) << c.text.toStdString();
        EXPECT_TRUE(parsed.error().startsWith(QLatin1String(c.error))) << parsed.error().toStdString();
    }
}

TEST(LocalizationTable, SystemLanguageIsTheFirstPreferredOneThatHasATable)
{
    QTemporaryDir root;
    // Base gets a folder like the languages do, but it must never be chosen or listed as a
    // language.
    for (const char *lang : {"en", "de", "zh-Hans", "Base"})
        QDir(root.path()).mkdir(QString::fromLatin1(lang));
    // The root is global; it is cleared at the end so later tests in the same process don't see
    // this temporary folder.
    LocalizationTable::setRoot(root.path());
    // Expected behaviour: a region suffix is dropped (de-DE gives de); underscores count as
    // hyphens (zh_Hans_CN gives zh-Hans); a preferred code with no table is skipped in favour of
    // the next one; and when nothing matches, including an empty list, the answer is en.
    const struct { QStringList preferred; const char *language; } cases[] = {
        {{QStringLiteral("de-DE"), QStringLiteral("en-US")}, "de"},
        {{QStringLiteral("fr-FR"), QStringLiteral("de")}, "de"},
        {{QStringLiteral("zh-Hans-CN")}, "zh-Hans"},
        {{QStringLiteral("zh_Hans_CN")}, "zh-Hans"},
        {{QStringLiteral("fr"), QStringLiteral("ja")}, "en"},
        {{QStringLiteral("DE")}, "en"},       // codes compare exactly
        {{QStringLiteral("Base")}, "en"},     // the base table is no language
        {{}, "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocalizationTable::systemLanguage(c.preferred), QString::fromLatin1(c.language)) << c.preferred.join(u',').toStdString();
    // Only the language folders are listed, in sorted order, and Base is left out.
    EXPECT_EQ(LocalizationTable::languages(), (QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("zh-Hans")}));
    LocalizationTable::setRoot(QString());
}

// Every table that ships parses cleanly, and English has the folder chooser's button.
TEST(LocalizationTable, ShippedTablesAreWellFormed)
{
    // The search goes into subfolders, so every language folder's files are parsed, each one into
    // its own fresh hash.
    QDirIterator it(QStringLiteral(":/l10n"), {QStringLiteral("*.strings")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QHash<QString, QString> entries;
        const Result<void> parsed = LocalizationTable::parse(f.readAll(), entries);
        EXPECT_TRUE(parsed.ok()) << f.fileName().toStdString() << ": " << parsed.error().toStdString();
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(LocalizationTable::languages().contains(QStringLiteral("en")));
    EXPECT_EQ(LocalizationTable::find(QStringLiteral("ui.select"), QStringLiteral("en")), QStringLiteral("Select"));
}

namespace {

// The entries of all the files of one shipped language folder.
QHash<QString, QString> shippedTable(const QString &language)
{
    QHash<QString, QString> entries;
    // Unlike the well-formedness test, this does not recurse: only files directly in the language
    // folder are read, all merged into one hash.
    QDirIterator it(u":/l10n/" + language, {QStringLiteral("*.strings")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            LocalizationTable::parse(f.readAll(), entries);
    }
    return entries;
}

// The numbered places ("%1", "%2") a text fills in, sorted.
QStringList placeholders(const QString &text)
{
    // Matches multi-digit places such as %10 as a whole. Example: "%2 of %1" gives [%1, %2], so
    // translations may reorder places, while "%1 %1" gives [%1, %1], which does not match a single
    // %1.
    static const QRegularExpression place(QStringLiteral("%[0-9]+"));
    QStringList out;
    for (auto m = place.globalMatch(text); m.hasNext();)
        out << m.next().captured();
    out.sort();
    return out;
}

} // namespace

// A user who picks any shipped language sees no raw key: every English key has a text there, and
// that text fills in the same places as the English one.
TEST(LocalizationTable, EveryShippedLanguageHasEveryEnglishKey)
{
    const QHash<QString, QString> english = shippedTable(QStringLiteral("en"));
    // A floor on the English size, so a missing or empty English table can't make every comparison
    // below pass vacuously.
    ASSERT_GT(english.size(), 50);
    QStringList others = LocalizationTable::languages();
    others.removeAll(QStringLiteral("en"));
    ASSERT_FALSE(others.isEmpty()) << "no language besides English ships";
    for (const QString &language : others) {
        const QHash<QString, QString> table = shippedTable(language);
        QStringList missing, misplaced;
        // All missing and misplaced keys are gathered before asserting, so one failure lists every
        // problem in that language.
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const auto found = table.constFind(it.key());
            if (found == table.cend())
                missing << it.key();
            else if (placeholders(*found) != placeholders(it.value()))
                misplaced << it.key();
        }
        missing.sort();
        EXPECT_TRUE(missing.isEmpty()) << language.toStdString() << " lacks: " << missing.join(u" | ").toStdString();
        EXPECT_TRUE(misplaced.isEmpty()) << language.toStdString() << " fills in other places: "
                                         << misplaced.join(u" | ").toStdString();
    }
}
