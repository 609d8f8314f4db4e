#include "Analytics.h"

#include "Logging.h"

#include <QUrl>

namespace {
class DebugLogSink final : public AnalyticsSink
{
public:
    void logEvent(const QString &name, const AnalyticsParams &params) override
    {
        qCDebug(lcAnalytics).noquote() << name << params;
    }
};

DebugLogSink debugSink;
AnalyticsSink *current = &debugSink;
} // namespace

namespace Analytics {

void start()
{
    qCDebug(lcAnalytics) << "analytics started (events go to the debug log)";
}

void logEvent(const QString &name, const AnalyticsParams &params)
{
    current->logEvent(name, params);
}

void setSink(AnalyticsSink *sink)
{
    current = sink ? sink : &debugSink;
}

AnalyticsSink *sink()
{
    return current;
}

} // namespace Analytics

QString Analytics::addressParam(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return address.toString(QUrl::FullyEncoded);
    return scheme + u':';
}
