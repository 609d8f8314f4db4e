#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class SchedulerTimer;

// The download strip at the bottom of the popover while the engine sets a photo: it comes in on
// the next turn after the set starts, its bar creeps to 0.15 by itself and then follows the
// download upwards only (never back), fills 0.15 s after the set ends, and the strip leaves
// 0.3 s after the end; 0.1 s after its slide-out is over the bar is back at 0. A set that starts
// before the previous one's strip has left keeps the strip, the previous end's fill and leave no
// longer apply, and its bar starts again from 0. The bar creeps on a 0.1 s tick that runs while
// the strip is shown.
class DownloadStripViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The engine's state (bound to DesktopImageManager).
    Q_PROPERTY(bool isProgress READ isProgress WRITE setIsProgress NOTIFY isProgressChanged)
    Q_PROPERTY(double engineFraction READ engineFraction WRITE setEngineFraction NOTIFY engineFractionChanged)
    Q_PROPERTY(QVariantMap photo READ photo WRITE setPhoto NOTIFY photoChanged)
    // What the strip shows.
    Q_PROPERTY(bool show READ show NOTIFY showChanged)
    Q_PROPERTY(double fractionCompleted READ fractionCompleted NOTIFY fractionCompletedChanged)
    Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl NOTIFY photoChanged)
    // What the thumbnail's Image loads for it (a file through the picture file provider).
    Q_PROPERTY(QUrl thumbnailSource READ thumbnailSource NOTIFY photoChanged)
    Q_PROPERTY(bool isCancelHover READ isCancelHover WRITE setIsCancelHover NOTIFY isCancelHoverChanged)
    Q_PROPERTY(double cancelBackgroundOpacity READ cancelBackgroundOpacity NOTIFY isCancelHoverChanged)
    Q_PROPERTY(double cancelForegroundOpacity READ cancelForegroundOpacity NOTIFY isCancelHoverChanged)

public:
    static constexpr qint64 tickMs = 100;
    static constexpr qint64 fillDelayMs = 150;
    static constexpr qint64 leaveDelayMs = 300;
    static constexpr qint64 resetDelayMs = 100;
    static constexpr double creepLimit = 0.15;
    static constexpr double creepStep = 0.01;

    explicit DownloadStripViewModel(QObject *parent = nullptr);

    bool isProgress() const { return m_isProgress; }
    void setIsProgress(bool value);
    double engineFraction() const { return m_engineFraction; }
    void setEngineFraction(double value);
    QVariantMap photo() const { return m_photo; }
    void setPhoto(const QVariantMap &photo);
    bool show() const { return m_show; }
    double fractionCompleted() const { return m_fraction; }
    QUrl thumbnailUrl() const;
    QUrl thumbnailSource() const;
    bool isCancelHover() const { return m_isCancelHover; }
    void setIsCancelHover(bool hover);
    double cancelBackgroundOpacity() const { return m_isCancelHover ? 0.6 : 1.0; }
    double cancelForegroundOpacity() const { return m_isCancelHover ? 1.0 : 0.8; }

    // The cancel button: the engine stops the set, which ends the strip like any end.
    Q_INVOKABLE void cancel();

signals:
    void isProgressChanged();
    void engineFractionChanged();
    void photoChanged();
    void showChanged();
    void fractionCompletedChanged();
    void isCancelHoverChanged();

private:
    void setShow(bool show);
    void setFraction(double fraction);
    void creep();

    SchedulerTimer *m_timer;
    bool m_isProgress = false;
    double m_engineFraction = 0;
    QVariantMap m_photo;
    bool m_show = false;
    double m_fraction = 0;
    bool m_isCancelHover = false;
    // Steps of an end belong to the set that ended: a new start makes them stale.
    quint64 m_generation = 0;
};
