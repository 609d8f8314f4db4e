/*
 * Sends every analytics event to one replaceable sink. By default this is a sink that writes the
 * event name and its parameters to the debug log. The file also reduces an address to the part an
 * event may carry.
 */
#include "Analytics.h"

#include "Logging.h"
#include "WebAddressRule.h"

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
// setSink puts this back to the debug sink whenever it is given null, so logEvent always has a
// sink to call.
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
    // An address that WebAddressRule accepts is kept whole. Any other address keeps only its
    // scheme, in lower case, followed by a colon; for example, a local file address gives "file:".
    if (WebAddressRule::holds(address))
        return address.toString(QUrl::FullyEncoded);
    return address.scheme().toLower() + u':';
}
