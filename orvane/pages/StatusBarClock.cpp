#include "StatusBarClock.h"

#include "Clock.h"

StatusBarClock::StatusBarClock(QObject *parent)
    : QObject(parent)
    , m_text(format(QDateTime::fromMSecsSinceEpoch(Clock::shared()->nowMs()).toLocalTime(), QLocale()))
{
}

QString StatusBarClock::format(const QDateTime &time, const QLocale &locale)
{
    // The date part, a space, then the time part: "MMM dd EEE" and "hh:mm a" in the usual
    // date-pattern letters.
    return locale.toString(time, QStringLiteral("MMM dd ddd")) + u' '
        + locale.toString(time, QStringLiteral("hh:mm AP"));
}
