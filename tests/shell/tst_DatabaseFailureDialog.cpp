#include "DatabaseFailureDialog.h"
#include "QtPrinters.h"
#include "RealmManager.h"
#include "TestUtil.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

// The dialog shown when the database cannot be opened names the file and the reason, says the
// file was kept, and says what to do; it waits until the user dismisses it.
TEST(DatabaseFailureDialog, NamesTheFileAndWhatToDo)
{
    const QString message = RealmManager::openFailureMessage(QStringLiteral("/home/u/.local/share/orvane/default.realm"),
                                                             QStringLiteral("the file is damaged (malformed)"));
    QString informative, text;
    bool wasVisible = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->objectName() == u"databaseFailureDialog") {
                wasVisible = box->isVisible();
                text = box->text();
                informative = box->informativeText();
                box->accept();
            }
        }
    });
    DatabaseFailureDialog::show(message);
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(text, QStringLiteral("Orvane cannot start."));
    EXPECT_TRUE(informative.startsWith(message)) << informative.toStdString();
    EXPECT_TRUE(informative.contains(u"/home/u/.local/share/orvane/default.realm")) << informative.toStdString();
    EXPECT_TRUE(informative.contains(u"damaged")) << informative.toStdString();
    EXPECT_TRUE(informative.contains(u"left as it is")) << informative.toStdString();
    EXPECT_TRUE(informative.endsWith(DatabaseFailureDialog::advice())) << informative.toStdString();
    EXPECT_TRUE(DatabaseFailureDialog::advice().contains(u"newer version")) << DatabaseFailureDialog::advice().toStdString();
    // The write-ahead log beside the file belongs to it: left behind, it would be read into a
    // restored copy.
    EXPECT_TRUE(DatabaseFailureDialog::advice().contains(u"\"-wal\"")) << DatabaseFailureDialog::advice().toStdString();
}
