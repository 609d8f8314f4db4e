// Network: the photo lists.

#include "Network.h"

#include "ListsQuery.h"
#include "Logging.h"

namespace {

constexpr int listsLastRetry = 2;
constexpr qint64 listsPauseMs = 500;

// A list needs a text id (not empty), name and type and an integer position; "link" is optional
// and "description" is not kept. Anything else is skipped with a log line.
ListPtr listFrom(const std::optional<ListsQuery::Data::List> &element, qsizetype index)
{
    if (element) {
        const auto id = element->id(), name = element->name(), type = element->type();
        const auto position = element->position();
        if (id && !id->isEmpty() && name && type && position)
            return LIST::make(*id, *name, *type, element->link().value_or(QString()), *position);
    }
    qCInfo(lcNet).noquote() << QStringLiteral("skipping list %1: %2").arg(index).arg(
        element ? QStringLiteral("no text id, name or type, or no integer position") : QStringLiteral("null"));
    return {};
}

} // namespace

namespace {

void fetch(int retry, bool noRetry, ServiceCall call, Network::ListsCompletion completion)
{
    Network::send(ListsQuery(), [=](const GraphQLResult<ListsQuery::Data> &result) {
        if (!result.hasData()) {
            if (noRetry || result.cancelled || retry >= listsLastRetry) {
                completion(std::nullopt);
                return;
            }
            call.retryAfter(retry * listsPauseMs, [=] { fetch(retry + 1, noRetry, call, completion); });
            return;
        }
        const auto elements = result.data->lists();
        if (!elements) {
            completion(std::nullopt);
            return;
        }
        QList<ListPtr> lists;
        for (qsizetype i = 0; i < elements->size(); ++i) {
            if (ListPtr list = listFrom(elements->at(i), i))
                lists.append(list);
        }
        completion(lists);
    }, call);
}

} // namespace

ServiceCall Network::fetchLists(int retry, bool noRetry, ListsCompletion completion)
{
    ServiceCall call;
    fetch(retry, noRetry, call, std::move(completion));
    return call;
}
