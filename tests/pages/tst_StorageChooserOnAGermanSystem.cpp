// test-options: own-main
// The folder chooser on a system whose language is German: its prompt is German whichever
// interface language the user chose for Orvane, while the page's own button follows that choice.
#include "AppPaths.h"
#include "Localize.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QFileDialog>
#include <QQuickItem>
#include <gtest/gtest.h>

TEST(StorageChooserOnAGermanSystem, ThePromptIsGermanWhateverTheInterfaceLanguage)
{
    ASSERT_EQ(Localize::currentLanguage(), QStringLiteral("de"));
    for (const char *chosen : {"en", "de"}) {
        SCOPED_TRACE(chosen);
        PagesTestScope scope;
        scope.prefs().setCurrentLanguage(QString::fromLatin1(chosen));
        QuickHarness ui;
        ASSERT_TRUE(ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("StoragePreferencesView"), {}, QSizeF(256, 200)))
            << ui.errors().toStdString();
        QQuickItem *button = ui.find(QStringLiteral("selectFolder"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->property("text").toString(), QString::fromUtf8(qstrcmp(chosen, "de") == 0 ? "Auswählen" : "Select"));
        ui.click(button);
        QFileDialog *dialog = PagesTestScope::openChooser();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QString::fromUtf8("Auswählen"));
        dialog->reject();
        QApplication::processEvents();
    }
}

int main(int argc, char **argv)
{
    // The system's languages, as a German desktop session sets them.
    qputenv("LANGUAGE", "de_DE:de");
    TestSandbox::ensure();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    return RUN_ALL_TESTS();
}
