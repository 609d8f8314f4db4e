// test-options: own-main
// On a system whose language is German, with English chosen for Orvane: every text the program
// shows outside its views is in the chosen language, though a lookup by key alone answers in the
// system's.
#include "AppNotificationCenter.h"
#include "AutoChangingPreferencesViewModel.h"
#include "DatabaseFailureDialog.h"
#include "L10n.h"
#include "LanguagePicker.h"
#include "Localize.h"
#include "MenuActions.h"
#include "NotificationSpace.h"
#include "PhotoFiltersViewModel.h"
#include "QtPrinters.h"
#include "ShellTestScope.h"
#include "StatusMenu.h"
#include "TestSandbox.h"
#include "WidgetUpdateDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Looks a key up in English by naming the language, so the expected texts hold whatever language
// the system has.
QString english(const char *key)
{
    return Localize::text(QString::fromUtf8(key), QStringLiteral("en"));
}
} // namespace

TEST(ChosenLanguageOnAGermanSystem, TextsFollowTheChosenLanguage)
{
    // Only meaningful when main has made the system's language German before the application
    // starts; the ASSERT stops the test otherwise.
    ASSERT_EQ(Localize::currentLanguage(), QStringLiteral("de"));
    ShellTestScope scope;
    scope.prefs->setCurrentLanguage(QStringLiteral("en"));
    // Checked after English is chosen: a one-argument lookup still gives the German text, so each
    // row below has to reach its text through the chosen language.
    EXPECT_EQ(Localize::text(QStringLiteral("ui.quit")), QStringLiteral("Orvane beenden")) << "the key alone: the system's";

    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, false);
    // Shows one dialog from a new WidgetUpdateDialogs and returns the text of the first visible
    // message box among the top-level widgets; the placeholder makes a missing box show up as a
    // mismatch.
    const auto dialogText = [](const std::function<void(WidgetUpdateDialogs &)> &show) {
        WidgetUpdateDialogs dialogs;
        show(dialogs);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                return box->text();
        }
        return QStringLiteral("(no message)");
    };
    // Turns on the "orien" filter and reads the tooltip of its first mini chip; value(0) on an
    // empty list gives an empty string.
    const auto chipTooltip = [] {
        PhotoFiltersViewModel filters;
        filters.toggleFilter(QStringLiteral("orien"));
        return filters.miniChips().value(0).toMap().value(QStringLiteral("tooltip")).toString();
    };
    // Resets the shared NotificationSpace to get a new one, marks the application active, queues
    // one payload and advances the test clock by one presenter interval so a banner can be shown.
    // It resets again afterwards so no later row sees it.
    const auto actionTitle = [&] {
        // The banner's button of a payload read by the program's own notification centre.
        Shared<NotificationSpace>::reset();
        NotificationSpace *space = NotificationSpace::shared();
        AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive));
        space->enqueue({{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QVariantMap{{QStringLiteral("title"), QStringLiteral("t")}}},
                                                          {QStringLiteral("category"), QStringLiteral("UPATE_AVAILABLE")}}}});
        scope.time.scheduler().advance(NotificationSpace::presenterIntervalMs);
        const QString title = space->currentNotif() ? space->currentNotif()->actionTitleText() : QStringLiteral("(none shown)");
        Shared<NotificationSpace>::reset();
        return title;
    };
    // Each row names where the text comes from, how to get it as shown, and the key of its English
    // text; a null key stands for the list of language names.
    const struct
    {
        const char *caller;
        std::function<QString()> shown;
        const char *key;
    } rows[] = {
        {"status menu", [&] { return menu.row(QStringLiteral("quit"))->text(); }, "ui.quit"},
        {"status menu, first row", [&] { return StatusMenu(&actions, false).row(QStringLiteral("openPopover"))->text(); }, "ui.open_popover"},
        {"update dialogs", [&] { return dialogText([](auto &d) { d.showError(UpdateDialogs::Error::DownloadFailed); }); },
         "ui.update_error_download"},
        {"database failure", [] { return DatabaseFailureDialog::advice(); }, "ui.database_failed_advice"},
        {"language names", [] { return LanguagePicker().names().join(u' '); }, nullptr},
        {"auto-change intervals", [] { return AutoChangingPreferencesViewModel().frequencyNames().value(1); }, "ui.random_pictures_every_day"},
        {"filter chips", chipTooltip, "Portrait"},
        {"notifications", actionTitle, "Update"},
        {"views' lookups", [] { return L10n::shared()->text(QStringLiteral("ui.quit")); }, "ui.quit"},
    };
    for (const auto &row : rows) {
        // Failures name the row.
        SCOPED_TRACE(row.caller);
        QString expected;
        if (row.key) {
            expected = english(row.key);
            // Stops a row whose English and German texts are equal, since it could not tell the
            // languages apart.
            ASSERT_NE(expected, Localize::text(QString::fromUtf8(row.key), QStringLiteral("de"))) << "a text the languages share";
        } else {
            // The expected names are the English "language.<code>" texts in the order of
            // languageCodes, joined with spaces as the row joins names().
            QStringList names;
            for (const QString &code : LanguagePicker::languageCodes())
                names << english(("language." + code.toStdString()).c_str());
            expected = names.join(u' ');
        }
        EXPECT_EQ(row.shown(), expected);
    }
    // Closes the message boxes the update dialog row left open.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(w))
            w->close();
    }
}

int main(int argc, char **argv)
{
    // The system's languages, as a German desktop session sets them.
    qputenv("LANGUAGE", "de_DE:de");
    // Called before the application object exists, after LANGUAGE is set.
    TestSandbox::ensure();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
