/*
 * Tests the AccessFileManager, which keeps chosen folders in a JSON record keyed by URL string and
 * maps each to its local path. The tests cover restoring from a record, saving to it, failed
 * saves, malformed records, which folders count as listable, and the non-modal folder chooser.
 * DebugLines captures the platform category's log lines through a global message handler, so that
 * tests can count what restoring or saving reported.
 */
#include "AccessFileManager.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The handler is a plain function pointer with no context, so the lines it collects have to live
// in a global.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    captured << msg;
}

// Collects the platform layer's debug lines while it lives.
struct DebugLines
{
    QtMessageHandler previous;
    DebugLines()
    {
        captured.clear();
        // The debug category is off by default, so it must be switched on or its lines never reach
        // the handler.
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.platform.debug=true"));
        previous = qInstallMessageHandler(capture);
    }
    ~DebugLines()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
};

// Returns empty bytes when the file cannot be opened. QJsonDocument then yields an empty object,
// and the test fails on the keys, not on a crash.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// chooseFolder shows its dialog and returns without waiting, so the test finds the dialog among
// the visible top-level widgets. The result is null if none is shown.
QFileDialog *openChooser()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

TEST(AccessFileManager, FirstRunStartsEmptyAndWritesNothing)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("Bookmarks.dict"));
    AccessFileManager manager(record);
    EXPECT_TRUE(manager.bookmarks().isEmpty());
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(AccessFileManager::defaultRecordFile(), QDir::homePath() + u"/.local/share/orvane/Bookmarks.dict");
}

TEST(AccessFileManager, ChosenFoldersAreRememberedOnceAndRestoredInOrder)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("Bookmarks.dict"));
    // "b" is created and stored first, yet the restored keys are expected as a then b, so the
    // order tested is not the order of storing. Storing b a second time does not add a third
    // entry.
    QDir(dir.path()).mkdir(QStringLiteral("b"));
    QDir(dir.path()).mkdir(QStringLiteral("a"));
    const QUrl a = QUrl::fromLocalFile(dir.filePath(QStringLiteral("a")));
    const QUrl b = QUrl::fromLocalFile(dir.filePath(QStringLiteral("b")));
    {
        AccessFileManager manager(record);
        manager.storeBookmark(b);
        manager.storeBookmark(a);
        manager.storeBookmark(b);
        ASSERT_TRUE(manager.saveBookmarks());
        EXPECT_EQ(manager.bookmarks().size(), 2);
    }
    // Both keys are expected back. The missing folder only adds one error line beside the two
    // "Restoring " lines.
    QDir(dir.path()).rmdir(QStringLiteral("a")); // gone since: reported, and b is still restored
    DebugLines lines;
    AccessFileManager manager(record);
    EXPECT_EQ(manager.bookmarks().keys(), (QStringList{a.toString(), b.toString()}));
    EXPECT_EQ(manager.bookmarks().value(b.toString()), b.toLocalFile());
    EXPECT_EQ(captured.filter(QStringLiteral("Restoring ")).size(), 2);
    EXPECT_EQ(captured.filter(QStringLiteral("Error restoring bookmarks")).size(), 1);
}

TEST(AccessFileManager, ARecordOfAnotherShapeRestoresNothingAndIsReplacedOnSave)
{
    // The three records are a JSON array, an object whose value is not a string, and bytes that
    // are not JSON.
    for (const QByteArray &content : {QByteArray("[1, 2]"), QByteArray("{\"file:///x\": 5}"), QByteArray("\x01\x02garbage")}) {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("Bookmarks.dict"));
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        AccessFileManager manager(record);
        EXPECT_TRUE(manager.bookmarks().isEmpty()) << content.toStdString();
        manager.storeBookmark(QUrl::fromLocalFile(dir.path()));
        ASSERT_TRUE(manager.saveBookmarks());
        const QJsonObject saved = QJsonDocument::fromJson(readAll(record)).object();
        EXPECT_EQ(saved.keys(), QStringList{QUrl::fromLocalFile(dir.path()).toString()});
    }
}

TEST(AccessFileManager, FailedSaveKeepsTheFolderInMemory)
{
    QTemporaryDir dir;
    // A regular file named "data" stands where the record's parent directory would be, so the
    // record cannot be written.
    QFile blocker(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AccessFileManager manager(blocker.fileName() + u"/Bookmarks.dict");
    manager.storeBookmark(QUrl::fromLocalFile(dir.path()));
    DebugLines lines;
    EXPECT_FALSE(manager.saveBookmarks());
    EXPECT_TRUE(captured.contains(QStringLiteral("Could not save bookmark data")));
    EXPECT_EQ(manager.bookmarks().size(), 1);
}

TEST(AccessFileManager, ListableFolders)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The cases are an existing directory, a missing path, a regular file and an empty path.
    const struct { QString path; bool listable; } cases[] = {
        {dir.path(), true}, {dir.filePath(QStringLiteral("missing")), false}, {file.fileName(), false}, {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AccessFileManager::isDirectoryListable(c.path), c.listable) << c.path.toStdString();
}

TEST(AccessFileManager, ChooserRemembersTheConfirmedFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Wallpapers"));
    const QString record = dir.filePath(QStringLiteral("Bookmarks.dict"));
    AccessFileManager manager(record);
    std::optional<QUrl> chosen;
    int calls = 0;
    const auto completion = [&](const std::optional<QUrl> &folder) { chosen = folder; ++calls; };

    manager.chooseFolder(QUrl::fromLocalFile(dir.path()), QStringLiteral("Auswählen"), completion);
    QFileDialog *dialog = openChooser();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Auswählen")) << "the caller's prompt";
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    dialog->reject();
    // Any queued handling of the rejection runs here, before the test checks that the completion
    // was never called.
    QApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(manager.bookmarks().isEmpty());
    EXPECT_FALSE(QFile::exists(record));

    // With no start directory given, the second dialog still opens.
    manager.chooseFolder(std::nullopt, QStringLiteral("Select"), completion);
    dialog = openChooser();
    ASSERT_TRUE(dialog);
    const QString wallpapers = dir.filePath(QStringLiteral("Wallpapers"));
    dialog->selectFile(wallpapers);
    // QFileDialog's override of accept() is protected. Through the QDialog pointer the virtual
    // call still reaches it.
    static_cast<QDialog *>(dialog)->accept(); // as the accept button does
    // The completion has already run when accept() returns, and the folder is already saved to the
    // record file.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->toLocalFile(), wallpapers);
    EXPECT_TRUE(manager.bookmarks().contains(chosen->toString()));
    EXPECT_TRUE(QJsonDocument::fromJson(readAll(record)).object().contains(chosen->toString()));
}
