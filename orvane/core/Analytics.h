#pragma once

#include <QMap>
#include <QString>

using AnalyticsParams = QMap<QString, QString>;

// Where analytics events go. The default sink writes them to the debug log; tests record them.
class AnalyticsSink
{
public:
    virtual ~AnalyticsSink() = default;
    virtual void logEvent(const QString &name, const AnalyticsParams &params) = 0;
};

// Named usage events with flat text parameters. Events never carry a local file path or a secret:
// callers pass identifiers, not paths.
namespace Analytics {
void start();
void logEvent(const QString &name, const AnalyticsParams &params = {});
void setSink(AnalyticsSink *sink); // nullptr restores the debug-log sink
AnalyticsSink *sink();
} // namespace Analytics
