/*
 * Tests the widget-based update dialogs by driving them through WidgetUpdateDialogs calls, finding
 * what they put on screen and clicking or closing it. Each test runs pending events before it
 * checks, so that answers delivered through the event loop are counted. The tests cover four
 * rules: the install question answers exactly once, and the progress dialog reports cancel only
 * when its button is pressed. A second message replaces the first instead of stacking, and every
 * message shows feed or translated text as plain text.
 */
#include "QtPrinters.h"
#include "WidgetUpdateDialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns the first visible top-level widget of type T, or null. Hidden top-level widgets, such as
// a box that was closed but not yet deleted, are skipped because of the isVisible test.
template <typename T>
T *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Returns the first button of the box with the given role, or null. The cases click the result
// directly, so the install question must offer both an accept-role and a reject-role button.
QAbstractButton *button(QMessageBox *box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == role)
            return b;
    return nullptr;
}

} // namespace

TEST(WidgetUpdateDialogs, TheInstallQuestionIsAnsweredOnce)
{
    // Each case answers the same question in a different way and expects exactly one answer.
    // Closing the window counts as "no". An answer given twice, say by the click and then by a
    // later close, would leave {false, false} and fail.
    const struct
    {
        const char *name;
        std::function<void(QMessageBox *)> act;
        bool install;
    } cases[] = {
        {"install", [](QMessageBox *b) { button(b, QMessageBox::AcceptRole)->click(); }, true},
        {"later", [](QMessageBox *b) { button(b, QMessageBox::RejectRole)->click(); }, false},
        {"window closed", [](QMessageBox *b) { b->close(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WidgetUpdateDialogs dialogs;
        QList<bool> answers;
        AppcastItem item;
        item.version = QStringLiteral("2.0");
        // The callback appends every answer it gets, so a repeated or missing call shows in the
        // list.
        dialogs.askToInstall(item, QStringLiteral("1.0"), true, [&](bool yes) { answers << yes; });
        QMessageBox *box = shown<QMessageBox>();
        ASSERT_TRUE(box);
        c.act(box);
        // Lets any answer queued on the event loop arrive before it is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, QList<bool>{c.install});
    }
}

TEST(WidgetUpdateDialogs, ProgressCancelsOnlyWhenTheUserCancels)
{
    WidgetUpdateDialogs dialogs;
    int cancels = 0;
    dialogs.beginProgress([&] { ++cancels; });
    // The dialog shows a percentage of the total: 50 * 100 / 200 = 25.
    dialogs.updateProgress(50, 200);
    QProgressDialog *progress = shown<QProgressDialog>();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->value(), 25);
    // Closing the dialog at the end of a download must not reach the cancel callback.
    dialogs.endProgress();
    QCoreApplication::processEvents();
    EXPECT_EQ(cancels, 0) << "closing the finished download is not a cancel";
    EXPECT_EQ(shown<QProgressDialog>(), nullptr);

    dialogs.beginProgress([&] { ++cancels; });
    // The first button child of the progress dialog is its cancel button, and clicking it must
    // reach the callback once.
    shown<QProgressDialog>()->findChild<QAbstractButton *>()->click();
    EXPECT_EQ(cancels, 1);
}

TEST(WidgetUpdateDialogs, OneMessageAtATime)
{
    WidgetUpdateDialogs dialogs;
    dialogs.showUpToDate(QStringLiteral("1.0"));
    // The warning replaces the up-to-date message: only one box stays visible, and its icon is the
    // warning's.
    dialogs.showError(UpdateDialogs::Error::VerificationFailed);
    QCoreApplication::processEvents();
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += qobject_cast<QMessageBox *>(w) && w->isVisible();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(shown<QMessageBox>()->icon(), QMessageBox::Warning);
}

// The feed's version goes into the question as it stands: markup in it is shown as text, so a
// feed cannot put a link (or any formatting) into the dialog.
TEST(WidgetUpdateDialogs, FeedTextsAreShownAsPlainText)
{
    // Each version carries markup or an entity that rich text would render; as plain text it must
    // appear character for character.
    const QString versions[] = {QStringLiteral("<a href=\"https://evil.test/\">2.0</a>"), QStringLiteral("<b>2.0</b>"),
                                QStringLiteral("2.0 &amp; more")};
    for (const QString &version : versions) {
        SCOPED_TRACE(version.toStdString());
        WidgetUpdateDialogs dialogs;
        AppcastItem item;
        item.version = version;
        item.title = version;
        dialogs.askToInstall(item, QStringLiteral("1.0"), true, [](bool) {});
        QMessageBox *box = shown<QMessageBox>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // The box's own text label, found by the object name QMessageBox gives it, is checked as
        // well, so a format set on the box but not on the label also fails.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->text().contains(version)) << "the text stands as given";
        // Closing the box before the next case makes shown() find that case's box and not this
        // one.
        box->close();
        QCoreApplication::processEvents();
    }
}

TEST(WidgetUpdateDialogs, EveryMessageIsPlainText)
{
    WidgetUpdateDialogs dialogs;
    dialogs.showUpToDate(QStringLiteral("<i>1.0</i>"));
    ASSERT_TRUE(shown<QMessageBox>());
    EXPECT_EQ(shown<QMessageBox>()->textFormat(), Qt::PlainText);
    dialogs.showError(UpdateDialogs::Error::NotUpdatable);
    ASSERT_TRUE(shown<QMessageBox>());
    EXPECT_EQ(shown<QMessageBox>()->textFormat(), Qt::PlainText);
    // A text that begins with the key prefix would mean the error was shown without a translation.
    EXPECT_FALSE(shown<QMessageBox>()->text().startsWith(QStringLiteral("ui."))) << "the text has a translation";
}
