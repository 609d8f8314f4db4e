#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Starting the application at login, as an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/com.marrowfen.Orvane.desktop). `enabled` reads the actual state:
// the entry exists, is not hidden and starts this executable.
class LoginItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    static LoginItem *shared();
    static LoginItem *create(QQmlEngine *, QJSEngine *);

    // An item for the given autostart folder and program (tests); shared() uses the session's.
    LoginItem(QString autostartDir, QString executable, QObject *parent = nullptr);

    bool enabled() const;
    // Writes or removes the entry; false when that failed (the state is then unchanged).
    bool setEnabled(bool enabled);

    QString entryPath() const;
    QString executable() const { return m_executable; }
    // The file's contents for the current executable.
    QString entryText() const;

    // The program to start: an AppImage's own file when running from one (the executable lies
    // inside a mount that is gone after logout), else the running executable.
    static QString launchPath();

signals:
    void enabledChanged();

private:
    QString m_dir;
    QString m_executable;
};
