#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "StoragePreferencesViewModel.h"

#include "Localize.h"
#include "Photo.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QQuickItem>
#include <gtest/gtest.h>

// A chosen path whose text ends with "Orvane" is the library folder itself; any other gets its
// subfolder "Orvane".
TEST(StorageFolderRule, APathEndingWithOrvaneIsUsedAsItIs)
{
    const struct { const char *chosen, *library; } cases[] = {
        {"/home/u/Pictures", "/home/u/Pictures/Orvane"},
        {"/home/u/Pictures/Orvane", "/home/u/Pictures/Orvane"},
        {"/home/u/Pictures/Orvane/", "/home/u/Pictures/Orvane"},
        {"/home/u/MyOrvane", "/home/u/MyOrvane"},        // the end of the text, not the last component
        {"/home/u/Orvane/Photos", "/home/u/Orvane/Photos/Orvane"},
        {"/home/u/orvane", "/home/u/orvane/Orvane"},     // the test is case-sensitive
        {"/home/u/Orvane.old", "/home/u/Orvane.old/Orvane"},
        {"/", "/Orvane"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StoragePreferencesViewModel::libraryFolderFor(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.library))
            << c.chosen;
    }
}

TEST(StorageSizeText, MegabytesOfAMillionBytesWithTwoDecimalsInTheLanguagesWay)
{
    const struct { qint64 bytes; const char *language, *text; } cases[] = {
        {0, "en", " 0.00 MB"}, {1'048'576, "en", " 1.05 MB"}, {999'999, "en", " 1.00 MB"}, {5'000, "en", " 0.01 MB"},
        {2'500'000'000, "en", " 2500.00 MB"},
        {1'048'576, "de", " 1,05 MB"}, {2'500'000'000, "de", " 2500,00 MB"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StoragePreferencesViewModel::formatSize(double(c.bytes) / 1e6, QString::fromLatin1(c.language)),
                  QString::fromLatin1(c.text))
            << c.bytes << c.language;
    }
}

namespace {

class StorageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        card = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("StoragePreferencesView"), {}, QSizeF(256, 200));
        ASSERT_TRUE(card) << ui.errors().toStdString();
    }
    QQuickItem *find(const char *name) { return ui.find(QString::fromLatin1(name)); }
    QString text(const char *name) { return find(name)->property("text").toString(); }
    QString folder() { return scope.prefs().desktopImageDirectory(); }
    QString inTemp(const QString &relative) { return QDir(scope.realm.dir()).filePath(relative); }
    // A folder in which the library folder cannot be made: a plain file takes its name.
    QString blockedFolder(const QString &relative = QStringLiteral("Blocked"))
    {
        const QString blocked = inTemp(relative);
        EXPECT_TRUE(QDir().mkpath(blocked));
        QFile file(blocked + u"/Orvane");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return blocked;
    }
    // Taps the folder button and picks `path` in the chooser; the folder the chooser started in.
    QString choose(const QString &path)
    {
        ui.click(find("selectFolder"));
        QFileDialog *chooser = PagesTestScope::openChooser();
        EXPECT_TRUE(chooser) << "no folder chooser";
        if (!chooser)
            return {};
        const QString start = QDir(chooser->directory()).canonicalPath();
        EXPECT_TRUE(PagesTestScope::pickInChooser(path));
        return start;
    }

    PagesTestScope scope;
    QuickHarness ui;
    QQuickItem *card = nullptr;
};

} // namespace

TEST_F(StorageViewTest, AChosenFolderBecomesTheLibraryFolderByTheRule)
{
    const struct { const char *chosen, *library; } cases[] = {
        {"Pictures", "Pictures/Orvane"},
        {"Elsewhere/Orvane", "Elsewhere/Orvane"},
        {"MyOrvane", "MyOrvane"},
    };
    for (const auto &c : cases) {
        const QString before = folder();
        QDir().mkpath(inTemp(QString::fromUtf8(c.chosen)));
        const QString start = choose(inTemp(QString::fromUtf8(c.chosen)));
        EXPECT_EQ(start, QDir(before).canonicalPath()) << "starts in the current folder";
        const QString library = inTemp(QString::fromUtf8(c.library));
        EXPECT_EQ(folder(), library) << c.chosen;
        for (const char *sub : {"", "/.thumb", "/.notch"})
            EXPECT_TRUE(QDir(library + QLatin1String(sub)).exists()) << c.chosen << sub;
        EXPECT_EQ(text("folderPath"), library);
        EXPECT_FALSE(find("folderError")->isVisible());
    }
}

TEST_F(StorageViewTest, AFolderThatCannotBeMadeKeepsTheOldOneAndSaysSo)
{
    const QString before = folder();
    const QString blocked = blockedFolder();
    choose(blocked); // "Blocked/Orvane" cannot be made: a plain file has the name
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(text("folderPath"), before);
    EXPECT_TRUE(find("folderError")->isVisible());
    EXPECT_TRUE(text("folderError").contains(blocked + u"/Orvane")) << text("folderError").toStdString();

    QDir().mkpath(inTemp(QStringLiteral("Good")));
    choose(inTemp(QStringLiteral("Good")));
    EXPECT_FALSE(find("folderError")->isVisible()) << "a folder that works clears the message";
}

// The folder's path and the error that names a folder show the path as it is: a folder whose name
// looks like markup is not drawn as markup.
TEST_F(StorageViewTest, APathThatLooksLikeMarkupShowsAsItIs)
{
    const QString library = inTemp(QStringLiteral("x/<b>x</b>/Orvane"));
    ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(library));
    QQuickItem *path = find("folderPath");
    EXPECT_EQ(text("folderPath"), library);
    EXPECT_EQ(path->property("textFormat").toInt(), 0) << "plain text";
    const QFont font = path->property("font").value<QFont>();
    EXPECT_NEAR(path->implicitWidth(), QFontMetricsF(font).horizontalAdvance(library), 2) << "every character drawn";

    const QString blocked = blockedFolder(QStringLiteral("<i>y</i>/Blocked"));
    choose(blocked);
    QQuickItem *error = find("folderError");
    ASSERT_TRUE(error->isVisible());
    EXPECT_TRUE(text("folderError").contains(blocked + u"/Orvane")) << text("folderError").toStdString();
    EXPECT_EQ(error->property("textFormat").toInt(), 0) << "plain text";
}

// The size and the folder error are written in the chosen language and follow a change of it at
// once, like every other text of the page.
TEST_F(StorageViewTest, SizeAndFolderErrorFollowTheChosenLanguage)
{
    scope.prefs().setCurrentLanguage(QStringLiteral("en"));
    const QString blocked = blockedFolder();
    choose(blocked);
    const QString failed = blocked + u"/Orvane";
    const QString englishError = text("folderError");
    EXPECT_TRUE(englishError.startsWith(failed + u" cannot be used")) << englishError.toStdString();
    EXPECT_TRUE(text("diskUsage").endsWith(u"0.00 MB")) << text("diskUsage").toStdString();

    scope.prefs().setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(text("folderError"), failed + u" kann nicht verwendet werden; der Bilderordner bleibt unverändert.");
    EXPECT_TRUE(text("diskUsage").endsWith(u"0,00 MB")) << text("diskUsage").toStdString();

    scope.prefs().setCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(text("folderError"), englishError);
}

// The chooser's accept button is labelled in the system's language, not in the interface
// language chosen in the settings; the page's own button follows the settings.
TEST_F(StorageViewTest, TheChoosersPromptIsInTheSystemsLanguage)
{
    const auto select = [](const QString &language) {
        return QString::fromUtf8(language == u"de" ? "Auswählen" : "Select");
    };
    const QString system = Localize::currentLanguage();
    ASSERT_TRUE(system == u"en" || system == u"de") << system.toStdString();
    const QString chosen = system == u"de" ? QStringLiteral("en") : QStringLiteral("de");
    scope.prefs().setCurrentLanguage(chosen);
    EXPECT_EQ(text("selectFolder"), select(chosen));
    ui.click(find("selectFolder"));
    QFileDialog *dialog = PagesTestScope::openChooser();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), select(system));
    dialog->reject();
    QApplication::processEvents();
}

TEST_F(StorageViewTest, CancellingTheChooserChangesNothing)
{
    const QString before = folder();
    ui.click(find("selectFolder"));
    int choosers = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        choosers += qobject_cast<QFileDialog *>(w) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(choosers, 1);
    PagesTestScope::openChooser()->reject();
    QApplication::processEvents();
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(scope.folders.bookmarks().isEmpty());
}

TEST_F(StorageViewTest, TheChipOpensTheFolderAndNothingWithoutOne)
{
    ui.click(find("folderChip"));
    EXPECT_EQ(scope.services.calls, QStringList{u"open " + QUrl::fromLocalFile(folder()).toString()});

    scope.prefs().remove(Preferences::desktopImageDirectoryKey);
    scope.services.calls.clear();
    ui.click(find("folderChip"));
    EXPECT_TRUE(scope.services.calls.isEmpty());
}

TEST_F(StorageViewTest, TheChipsOutlineTurnsWhiteUnderThePointer)
{
    QQuickItem *chip = find("folderChip");
    const auto edge = [&] { return ui.grab(chip).pixelColor(int(chip->width() / 2), 0); };
    EXPECT_TRUE(Pixels::near(edge(), QColor(0x98, 0x98, 0x9d), 24)) << qtDebugText(edge());
    ui.hover(chip);
    EXPECT_TRUE(Pixels::near(edge(), Qt::white, 24)) << qtDebugText(edge());
    ui.leave();
    EXPECT_TRUE(Pixels::near(edge(), QColor(0x98, 0x98, 0x9d), 24)) << qtDebugText(edge());
}

TEST_F(StorageViewTest, TheDiskUsageFollowsTheEngine)
{
    EXPECT_EQ(text("diskUsage"), QStringLiteral(" 0.00 MB"));
}

TEST_F(StorageViewTest, SwitchingTheImportOnStartsOneFullImport)
{
    QQuickItem *toggle = find("importSwitch");
    // The folder is not watched here: a picture gets into the library only by a full import.
    const auto imported = [] {
        QStringList names;
        for (const PhotoPtr &p : Photo::photosOfType(QStringLiteral("locally")))
            names << p->filename();
        names.sort();
        return names;
    };
    // Before each click one more picture is put into the folder.
    const struct { bool storedAfter; QStringList imported; } clicks[] = {
        {false, {}}, // it starts on: the first click turns it off
        {true, {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}},
        {false, {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}},
        {true, {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg"), QStringLiteral("4.jpg")}},
    };
    int pictures = 0;
    for (const auto &c : clicks) {
        writeHalves(scope.inFolder(QString::number(++pictures) + u".jpg"), {64, 40});
        ui.click(toggle);
        EXPECT_EQ(scope.prefs().isImportImageFromDesktopImageDirectory(), c.storedAfter);
        EXPECT_EQ(toggle->property("checked").toBool(), c.storedAfter);
        waitUntil([&] { return imported() == c.imported; });
        settleEvents();
        EXPECT_EQ(imported(), c.imported) << pictures;
    }
}

// A folder chosen earlier that cannot be used at start-up (here: its disk is not mounted) is said
// on the card as a folder chosen now would be, while this run uses the default folder; a folder
// chosen then that works clears the message.
TEST(StorageView, AStoredFolderUnusableAtStartUpIsSaid)
{
    PagesTestScope scope;
    const QString chosen = QDir(scope.realm.dir()).filePath(QStringLiteral("usb-disk/Orvane"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(chosen));
    ASSERT_TRUE(QDir(QDir(scope.realm.dir()).filePath(QStringLiteral("usb-disk"))).removeRecursively());
    scope.prefs().start(0);

    QuickHarness ui;
    ASSERT_TRUE(ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("StoragePreferencesView"), {}, QSizeF(256, 200)))
        << ui.errors().toStdString();
    EXPECT_EQ(ui.find(QStringLiteral("folderPath"))->property("text").toString(), Preferences::defaultDesktopImageDirectory());
    EXPECT_TRUE(ui.find(QStringLiteral("folderError"))->isVisible());
    EXPECT_TRUE(ui.find(QStringLiteral("folderError"))->property("text").toString().contains(chosen));

    const QString good = QDir(scope.realm.dir()).filePath(QStringLiteral("Good"));
    QDir().mkpath(good);
    ui.click(ui.find(QStringLiteral("selectFolder")));
    ASSERT_TRUE(PagesTestScope::pickInChooser(good));
    EXPECT_FALSE(ui.find(QStringLiteral("folderError"))->isVisible());
}
