/*
 * Tests how Localize, LocalizationTable and L10n turn "ui." keys into text. A lookup reads the
 * language's folder of .strings tables and falls back to Base only when that folder is absent.
 * Otherwise it returns the key itself. The fixture writes its own tables into a temporary root and
 * installs its own Preferences into Shared. The language chosen there drives L10n and QML views,
 * while Localize::text without a language follows the system's language. A last test scans the
 * program's sources for keys used in code and checks that each one has an English text.
 */
#include "L10n.h"
#include "Localize.h"
#include "LocalizationTable.h"
#include "Preferences.h"
#include "QtPrinters.h"
#include "Shared.h"
#include "TestSandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tables of our own: "de" with one entry, "en" with two, "Base" with its own texts.
class LocalizeTest : public ::testing::Test
{
protected:
    // The tables are written before setRoot so the root is read with every file present. L10n is
    // reset after the preferences are replaced, so no L10n left by an earlier test is used.
    void SetUp() override
    {
        write(QStringLiteral("en/a.strings"), "\"ui.greeting\" = \"Hello\";\n");
        write(QStringLiteral("en/b.strings"), "\"ui.farewell\" = \"Goodbye\";\n");
        write(QStringLiteral("de/a.strings"), "\"ui.greeting\" = \"Hallo\";\n");
        write(QStringLiteral("Base/a.strings"), "\"ui.greeting\" = \"Hi (base)\";\n\"ui.farewell\" = \"Bye (base)\";\n");
        LocalizationTable::setRoot(m_root.path());
        m_prefs = std::make_unique<Preferences>(m_root.filePath(QStringLiteral("settings.conf")));
        Shared<Preferences>::replace(m_prefs.get());
        Shared<L10n>::reset();
    }
    // Resets L10n, the shared preferences and the table root, so later tests see none of this
    // test's tables or settings.
    void TearDown() override
    {
        Shared<L10n>::reset();
        Shared<Preferences>::reset();
        LocalizationTable::setRoot(QString());
    }
    // Writes bytes to a path under the temporary root and first creates the folder the path names;
    // "en/a.strings" makes the folder "en".
    void write(const QString &rel, const QByteArray &bytes)
    {
        QDir(m_root.path()).mkpath(QFileInfo(rel).path());
        QFile f(m_root.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Removed together with its contents when the fixture is destroyed.
    QTemporaryDir m_root;
    // Owned here while Shared<Preferences> only holds its pointer, so it has to outlive the reset
    // in TearDown.
    std::unique_ptr<Preferences> m_prefs;
};

} // namespace

TEST_F(LocalizeTest, LanguageFolderThenBaseThenTheKeyItself)
{
    const struct { const char *key, *language, *text; } cases[] = {
        {"ui.greeting", "de", "Hallo"},       // the language's own table
        {"ui.farewell", "de", "ui.farewell"}, // a table without the key: the key, not Base
        {"ui.farewell", "en", "Goodbye"},     // every file of the folder is one table
        {"ui.greeting", "fr", "Hi (base)"},   // no folder: Base
        {"ui.missing", "fr", "ui.missing"},
        {"ui.greeting", "../de", "Hi (base)"}, // not a folder name
        {"ui.greeting", "", "Hi (base)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Localize::text(QString::fromLatin1(c.key), QString::fromLatin1(c.language)), QString::fromUtf8(c.text))
            << c.key << " in " << c.language;

    // setRoot is called again after Base is removed, so the tables are read anew. A language
    // without a folder then gets the key back.
    QDir(m_root.filePath(QStringLiteral("Base"))).removeRecursively();
    LocalizationTable::setRoot(m_root.path());
    EXPECT_EQ(Localize::text(QStringLiteral("ui.greeting"), QStringLiteral("fr")), QStringLiteral("ui.greeting"));
}

// A lookup may name one table and a bundle of its own; the English forms format from them.
TEST_F(LocalizeTest, TablesOfABundleAndFormats)
{
    QTemporaryDir other;
    const QString bundle = other.path();
    // Writes into the second temporary folder, which serves as a bundle, the same way write does
    // for the root.
    const auto put = [&](const QString &rel, const QByteArray &bytes) {
        QDir(bundle).mkpath(QFileInfo(rel).path());
        QFile f(QDir(bundle).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(QStringLiteral("en/Extra.strings"), "\"ui.count\" = \"%1 pictures\";\n\"ui.pair\" = \"%2 then %1\";\n");
    put(QStringLiteral("en/Other.strings"), "\"ui.count\" = \"%1 photos\";\n");
    put(QStringLiteral("Base/Extra.strings"), "\"ui.count\" = \"%1 pictures (base)\";\n");

    const struct { const char *key, *table; bool own; const char *language, *text; } cases[] = {
        {"ui.count", "Extra", true, "en", "%1 pictures"},
        {"ui.count", "Other", true, "en", "%1 photos"},
        {"ui.count", "Extra", true, "fr", "%1 pictures (base)"},    // no folder: Base's table
        {"ui.count", "Missing", true, "en", "ui.count"},           // the folder lacks the table
        {"ui.count", "../en/Extra", true, "en", "ui.count"},       // not a table name
        {"ui.greeting", "a", false, "de", "Hallo"},                // the program's own tables
        {"ui.farewell", "a", false, "en", "ui.farewell"},          // in table b only
        {"ui.farewell", "", false, "en", "Goodbye"},               // every table
        {"ui.count", "Extra", false, "en", "ui.count"},
    };
    // An empty bundle path means the program's own tables under the root. An empty table name
    // searches every table of the language folder.
    for (const auto &c : cases)
        EXPECT_EQ(Localize::lookup(QString::fromLatin1(c.key), QString::fromLatin1(c.table),
                                   c.own ? bundle : QString(), QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text))
            << c.key << " " << c.table << " " << c.language;

    const QString extra = QStringLiteral("Extra");
    // One pass: an argument's own placeholder is not filled in again.
    EXPECT_EQ(Localize::format(QStringLiteral("ui.pair"), {QStringLiteral("a%2"), QStringLiteral("b")}, extra, bundle),
              QStringLiteral("b then a%2"));
    // A whole number is written with comma group separators in the English form: 1234567 becomes
    // "1,234,567".
    EXPECT_EQ(Localize::localizedFormat(QStringLiteral("ui.count"), 1234567, extra, bundle),
              QStringLiteral("1,234,567 pictures"));
    // A double keeps its fraction, and a string goes in as it is.
    EXPECT_EQ(Localize::localizedFormat(QStringLiteral("ui.count"), 2.5, extra, bundle), QStringLiteral("2.5 pictures"));
    EXPECT_EQ(Localize::localizedFormat(QStringLiteral("ui.count"), QStringLiteral("x"), extra, bundle),
              QStringLiteral("x pictures"));

    // The forms without a bundle read the program's tables in the system-derived language.
    write(QStringLiteral("%1/c.strings").arg(Localize::currentLanguage()), "\"ui.sum\" = \"%1 + %2 = %3\";\n");
    LocalizationTable::setRoot(m_root.path());
    EXPECT_EQ(Localize::format(QStringLiteral("ui.sum"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}),
              QStringLiteral("1 + 2 = 3"));
    // localizedFormat with one value fills only %1 and leaves %2 and %3 in the text.
    EXPECT_EQ(Localize::localizedFormat(QStringLiteral("ui.sum"), 1),
              QStringLiteral("1 + %2 = %3"));
}

// The key alone reads the system-derived language, whatever the user chose; the views' lookups
// (L10n) follow the choice.
TEST_F(LocalizeTest, TheKeyAloneReadsTheSystemsLanguage)
{
    // The test expects Hallo only when the system language is de, and Hello for any other.
    const QString system = Localize::currentLanguage();
    const QString hello = system == u"de" ? QStringLiteral("Hallo") : QStringLiteral("Hello");
    for (const char *chosen : {"en", "de"}) {
        m_prefs->setCurrentLanguage(QString::fromLatin1(chosen));
        // Changing the preference does not move Localize::text, while L10n::shared() answers in
        // the chosen language each time.
        EXPECT_EQ(Localize::text(QStringLiteral("ui.greeting")), hello) << chosen;
        EXPECT_EQ(L10n::shared()->text(QStringLiteral("ui.greeting")),
                  qstrcmp(chosen, "de") == 0 ? QStringLiteral("Hallo") : QStringLiteral("Hello"))
            << chosen;
    }
    // Base is not listed as a language, and de comes before en even though en was written first.
    EXPECT_EQ(Localize::availableLanguages(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
}

TEST_F(LocalizeTest, OpenViewsRelabelWhenTheLanguageChanges)
{
    m_prefs->setCurrentLanguage(QStringLiteral("en"));
    QQmlEngine engine;
    // attach hooks Localize into the engine so that qsTr in QML resolves ui. keys from the tables.
    Localize::attach(&engine);
    Localize::attach(&engine); // a second attach changes nothing
    QQmlComponent component(&engine);
    // The component reads a key, a text that is not a key and L10n's language, so both translation
    // and the language binding can be checked.
    component.setData(R"(
        import QtQml
        import Orvane.Model
        QtObject {
            property string greeting: qsTr("ui.greeting")
            property string plain: qsTr("Not a key of ours")
            property string language: L10n.language
        })", QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("greeting").toString(), QStringLiteral("Hello"));
    // A text that is not one of the keys comes back unchanged.
    EXPECT_EQ(view->property("plain").toString(), QStringLiteral("Not a key of ours"));
    EXPECT_EQ(view->property("language").toString(), QStringLiteral("en"));

    // Changing only the preference relabels the view that already exists, without creating it
    // again.
    m_prefs->setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(view->property("greeting").toString(), QStringLiteral("Hallo"));
    EXPECT_EQ(view->property("language").toString(), QStringLiteral("de"));

    // Setting the language through L10n writes it back to the preferences, and the view follows.
    L10n::shared()->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(m_prefs->currentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(view->property("greeting").toString(), QStringLiteral("Hello"));
}

namespace {

// The text without its comments (string and character literals kept), so that a comment that
// shows how a key is used does not count as a use.
QString withoutComments(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A quote opens a literal that runs to the same quote or to the end of the line. A
        // backslash skips the next character, so "a\"b" stays one literal.
        if (c == u'"' || c == u'\'') {
            const qsizetype start = i;
            for (++i; i < text.size() && text.at(i) != c && text.at(i) != u'\n'; ++i) {
                if (text.at(i) == u'\\')
                    ++i;
            }
            // Copies the literal with both quotes. If the line ended first, the newline is copied
            // instead, and the loop's ++i moves past it.
            out += text.mid(start, i - start + 1);
        } else if (text.mid(i, 2) == u"//") {
            while (i < text.size() && text.at(i) != u'\n')
                ++i;
            // A line comment is replaced by its newline, so the text keeps one line per source
            // line.
            out += u'\n';
        } else if (text.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(u"*/", i + 2);
            // An unclosed block comment swallows the rest of the text. Otherwise i lands on the
            // closing slash and the loop's ++i passes it. The single space keeps the tokens on
            // either side of the comment apart.
            i = end < 0 ? text.size() : end + 1;
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Every "ui." key that the code uses through qsTr(...) or Localize::text(...) has an English text.
TEST(LocalizeKeys, EveryUsedKeyHasAnEnglishText)
{
    // Matches a call to qsTr, Localize::text, LocalizationTable::text or LocalizationTable::find
    // whose first argument is a plain, QStringLiteral or u-prefixed literal starting with "ui.".
    // It captures the key up to the closing quote, so a key that contains a backslash escape is
    // not matched.
    static const QRegularExpression use(QStringLiteral(
        R"re(\b(?:qsTr|Localize::text|LocalizationTable::text|LocalizationTable::find)\s*\(\s*(?:QStringLiteral\s*\(\s*|u)?"(ui\.[^"\\]+)")re"));
    // Walks every .cpp, .h and .qml file under the program's source folder, subfolders included.
    QDirIterator it(TestSandbox::sourcePath(QStringLiteral("orvane")),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList used, missing;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Comments are stripped first, so a key mentioned only in a comment is not counted as
        // used.
        const QString text = withoutComments(QString::fromUtf8(f.readAll()));
        for (auto m = use.globalMatch(text); m.hasNext();) {
            const QString key = m.next().captured(1);
            used << key;
            // Each missing key is reported together with the name of the file it was found in.
            if (!LocalizationTable::find(key, QStringLiteral("en")))
                missing << key + u" (" + QFileInfo(f.fileName()).fileName() + u')';
        }
    }
    // Guards against a scan that finds nothing, which would let the missing-key check pass with an
    // empty list. ui.select is a key the sources are expected to use.
    EXPECT_TRUE(used.contains(QStringLiteral("ui.select"))) << "the scan found none of the known keys: " << used.join(u",").toStdString() << TestSandbox::sourcePath(QStringLiteral("orvane")).toStdString();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
}
