/*
 * Stands in as the analytics sink while it lives and appends each event's name and parameters to a
 * public list in arrival order; count and names read that list.
 */
#pragma once

#include "Analytics.h"

#include <QList>
#include <QPair>

// Records every analytics event while it is installed.
class RecordingAnalytics final : public AnalyticsSink
{
public:
    RecordingAnalytics() { Analytics::setSink(this); }
    ~RecordingAnalytics() override { Analytics::setSink(nullptr); }

    void logEvent(const QString &name, const AnalyticsParams &params) override { events.append({name, params}); }

    int count(const QString &name) const
    {
        // Matches by name only; parameters are ignored.
        return int(std::count_if(events.begin(), events.end(), [&](const auto &e) { return e.first == name; }));
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto &e : events)
            out << e.first;
        return out;
    }

    QList<QPair<QString, AnalyticsParams>> events;
};
