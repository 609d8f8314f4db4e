#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The folders the user has chosen, and the folder chooser. Without a sandbox there is no access to
// grant, so the record only remembers each chosen folder ("Bookmarks.dict" in the data folder, a
// JSON object from folder address to its entry) and, when first used in a run, checks that each
// one can still be reached.
class AccessFileManager : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<QUrl> &folder)>;

    static AccessFileManager *shared();

    // A manager over the given record file; it restores the record at once.
    explicit AccessFileManager(QString recordFile, QObject *parent = nullptr);

    // Shows the folder chooser without blocking (one folder, folder creation allowed), starting in
    // `current` when given, with the accept button labelled `prompt` (the caller's "ui.select" in
    // the system's language). On accept the folder is remembered and `completion` gets it on the
    // GUI thread; on cancel nothing happens.
    void chooseFolder(const std::optional<QUrl> &current, const QString &prompt, Completion completion);

    void storeBookmark(const QUrl &folder);
    bool saveBookmarks();
    void restoreBookmarks();

    const QMap<QString, QString> &bookmarks() const { return m_bookmarks; } // address -> path
    QString recordFile() const { return m_recordFile; }

    // Whether the folder's contents can be listed.
    static bool isDirectoryListable(const QString &path);

    static QString defaultRecordFile();

private:
    void restoreBookmark(const QString &address, const QString &path);

    QString m_recordFile;
    QMap<QString, QString> m_bookmarks;
};
