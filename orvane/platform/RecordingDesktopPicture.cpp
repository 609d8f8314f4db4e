/*
 * A fake desktop for tests: apply() logs every call under one mutex, refuses screens named by
 * failOn(), and stores each accepted file by screen id so that readBack() answers with it.
 * forgetWhatItShows() drops ReadBack from the capabilities and empties that map; clear() resets
 * calls, map and refusals but leaves the capability as it is.
 */
#include "RecordingDesktopPicture.h"

#include "Dispatch.h"

#include <QThread>

DesktopPicture::Capabilities RecordingDesktopPicture::capabilities() const
{
    QMutexLocker lock(&m_mutex);
    return m_readBack ? Capability::PerScreen | Capability::PerWorkspace | Capability::ReadBack
                      : Capability::PerScreen | Capability::PerWorkspace;
}

QList<RecordingDesktopPicture::Call> RecordingDesktopPicture::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void RecordingDesktopPicture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
    m_current.clear();
    m_failing.clear();
}

void RecordingDesktopPicture::failOn(const QString &screenId)
{
    QMutexLocker lock(&m_mutex);
    m_failing.insert(screenId);
}

void RecordingDesktopPicture::forgetWhatItShows()
{
    QMutexLocker lock(&m_mutex);
    m_readBack = false;
    m_current.clear();
}

Result<void> RecordingDesktopPicture::apply(const ScreenInfo &screen, const QString &file)
{
    QMutexLocker lock(&m_mutex);
    const bool accepted = !m_failing.contains(screen.id);
    // The call is logged before the refusal is checked, so refused calls also appear in calls(),
    // with accepted false.
    m_calls.append({screen, file, QThread::currentThread(), Dispatch::isMainThread(), accepted});
    if (!accepted)
        return Failure{QStringLiteral("the desktop refused the picture")};
    m_current.insert(screen.id, file);
    return {};
}

std::optional<QString> RecordingDesktopPicture::readBack(const ScreenInfo &screen)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_current.constFind(screen.id);
    if (it == m_current.cend())
        return std::nullopt;
    return *it;
}
