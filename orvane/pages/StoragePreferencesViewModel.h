#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The storage card: where the picture library folder is, choosing another one, showing it in the
// file manager, the disk space it takes, and the import switch.
class StoragePreferencesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString directory READ directory NOTIFY directoryChanged)
    // The measured size after the label: a space, then the megabytes with two decimals and their
    // unit, written the way the interface language writes numbers (" 12.35 MB", " 12,35 MB").
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeTextChanged)
    // Why the last chosen folder could not be used (at start-up too, when the stored one could
    // not), in the interface language; empty when it could (or none was chosen).
    Q_PROPERTY(QString folderError READ folderError NOTIFY folderErrorChanged)

public:
    static constexpr char folderName[] = "Orvane";

    explicit StoragePreferencesViewModel(QObject *parent = nullptr);

    QString directory() const;
    QString sizeText() const;
    QString folderError() const;

    // Opens the folder chooser in the current folder; the folder chosen becomes the library folder
    // (see libraryFolderFor). One that cannot be made keeps the old folder and says so.
    Q_INVOKABLE void chooseFolder();
    // Shows the library folder in the file manager; nothing without one.
    Q_INVOKABLE void openFolder();
    // The import switch was switched: on starts a full import of the folder.
    Q_INVOKABLE void switchImport(bool on);

    // The library folder for a chosen folder: the folder itself when its path ends with "Orvane"
    // ("MyOrvane" too), else its subfolder "Orvane".
    static QString libraryFolderFor(const QString &chosen);
    // " 12.35 MB" for 12.345 megabytes in English, " 12,35 MB" in German.
    static QString formatSize(double megabytes, const QString &language);

signals:
    void directoryChanged();
    void sizeTextChanged();
    void folderErrorChanged();

private:
    void useFolder(const QString &chosen);
    void setFailedFolder(const QString &folder);

    // The library folder that the last choice could not make; empty when it worked.
    QString m_failedFolder;
};
