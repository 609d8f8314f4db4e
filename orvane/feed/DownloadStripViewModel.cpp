#include "DownloadStripViewModel.h"

#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "Photo.h"
#include "Scheduler.h"
#include "Theme.h"
#include "ThumbnailSource.h"

#include <QQmlEngine>

#include <cmath>

DownloadStripViewModel::DownloadStripViewModel(QObject *parent)
    : QObject(parent)
    , m_timer(new SchedulerTimer(this))
{
    connect(m_timer, &SchedulerTimer::timeout, this, &DownloadStripViewModel::creep);
}

void DownloadStripViewModel::setIsProgress(bool value)
{
    if (m_isProgress == value)
        return;
    m_isProgress = value;
    emit isProgressChanged();
    if (value) {
        ++m_generation;
        Dispatch::after(0, this, [this] {
            setShow(true);
            // A set that starts while the last one's strip is still shown (its bar filled, or
            // part way) gets a bar of its own, from 0.
            setFraction(0);
        });
        return;
    }
    const quint64 generation = m_generation;
    Dispatch::after(fillDelayMs, this, [this, generation] {
        if (generation == m_generation)
            setFraction(1.0);
    });
    Dispatch::after(leaveDelayMs, this, [this, generation] {
        if (generation == m_generation)
            setShow(false);
    });
}

void DownloadStripViewModel::setEngineFraction(double value)
{
    if (m_engineFraction == value)
        return;
    m_engineFraction = value;
    emit engineFractionChanged();
    // The bar never moves back while shown (the engine starts each set at 0).
    if (m_show && value > m_fraction)
        setFraction(value);
}

void DownloadStripViewModel::setPhoto(const QVariantMap &photo)
{
    if (m_photo == photo)
        return;
    m_photo = photo;
    emit photoChanged();
}

QUrl DownloadStripViewModel::thumbnailUrl() const
{
    const PhotoPtr photo = Photo::make({
        .id = m_photo.value(QStringLiteral("id")).toString(),
        .type = m_photo.value(QStringLiteral("type")).toString(),
        .thumbUrl = m_photo.value(QStringLiteral("thumbUrl")).toString(),
    });
    return photo ? photo->thumbnailURL() : QUrl();
}

QUrl DownloadStripViewModel::thumbnailSource() const
{
    return ThumbnailSource::forPictureFile(qmlEngine(this), thumbnailUrl());
}

void DownloadStripViewModel::setIsCancelHover(bool hover)
{
    if (m_isCancelHover == hover)
        return;
    m_isCancelHover = hover;
    emit isCancelHoverChanged();
}

void DownloadStripViewModel::cancel()
{
    DesktopImageManager::shared()->cancelSetDesktopImage();
}

void DownloadStripViewModel::setShow(bool show)
{
    if (m_show == show)
        return;
    m_show = show;
    emit showChanged();
    if (show) {
        setFraction(0); // the strip comes on screen
        // The creep only ever acts while the strip is shown: the timer ticks only then.
        m_timer->start(tickMs);
    } else {
        m_timer->stop();
        // Reset once the slide-out is over, never while the bar is still on screen.
        Dispatch::after(Theme::animationDuration() + resetDelayMs, this, [this] {
            if (!m_show)
                setFraction(0);
        });
    }
}

void DownloadStripViewModel::setFraction(double fraction)
{
    if (m_fraction == fraction)
        return;
    m_fraction = fraction;
    emit fractionCompletedChanged();
}

void DownloadStripViewModel::creep()
{
    if (m_isProgress && m_show && m_fraction < creepLimit - 1e-9)
        setFraction(std::round((m_fraction + creepStep) * 1e6) / 1e6);
}
