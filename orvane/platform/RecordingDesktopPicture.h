#pragma once

#include "DesktopPicture.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

class QThread;

// A desktop that only remembers: each call with its screen, file and the thread it ran on. Tests
// of the engine use it (ORVANE_DESKTOP_BACKEND=recording) and can make it refuse given screens.
class RecordingDesktopPicture final : public DesktopPicture
{
public:
    struct Call
    {
        ScreenInfo screen;
        QString file;
        QThread *thread = nullptr;
        bool onMainThread = false;
        bool accepted = false;
    };

    QString name() const override { return QStringLiteral("recording"); }
    Capabilities capabilities() const override;

    QList<Call> calls() const;
    void clear();
    // From now on the desktop refuses to set a picture on this screen.
    void failOn(const QString &screenId);
    // From now on the desktop cannot be asked what it shows, as a desktop without read-back
    // after a restart: current() knows only what is set from then on.
    void forgetWhatItShows();

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override;
    std::optional<QString> readBack(const ScreenInfo &screen) override;

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QHash<QString, QString> m_current;
    QSet<QString> m_failing;
    bool m_readBack = true;
};
