#pragma once

#include <QObject>

class UpdaterDelegate;

// The software-update controller: checks the feed, downloads, verifies and installs updates and
// shows its own small dialogs for the checks the user sees. UpdateEngine is the real one; tests
// give UpdaterManager a recording one.
class UpdateController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setDelegate(UpdaterDelegate *delegate) { m_delegate = delegate; }

    // Starts the scheduled checks (while automatic checks are on).
    virtual void start() = 0;
    // A check the user asked for: its result, progress and errors are shown.
    virtual void checkForUpdates() = 0;
    // A silent check: no dialog at all.
    virtual void checkForUpdatesInBackground() = 0;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;

    // A check, download or installation is under way.
    virtual bool sessionInProgress() const = 0;

signals:
    void sessionInProgressChanged();

protected:
    UpdaterDelegate *delegate() const { return m_delegate; }

private:
    UpdaterDelegate *m_delegate = nullptr;
};
