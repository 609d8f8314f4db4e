#pragma once

#include <QMap>
#include <QString>

class QUrl;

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
// An address as an event may carry it: a web address as it is, any other (a local file, or an
// image provider's address, which holds the file's path) as its scheme alone.
QString addressParam(const QUrl &address);
} // namespace Analytics
