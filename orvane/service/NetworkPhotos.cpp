// Network: pages of a list's photo feed and random photos for the auto-changing wallpaper.

#include "Network.h"

#include "Dispatch.h"
#include "Logging.h"
#include "PhotoEntry.h"
#include "PhotosQuery.h"
#include "RandomPhotosQuery.h"

namespace {

// Three photo-page attempts (0–2). The pauses are 0 ms after attempt 0 and 500 ms after attempt 1.
constexpr int photosLastRetry = 2;
constexpr qint64 photosPauseMs = 500;
// Four random-photo attempts (0–3). The pauses are 0, 3000 and 6000 ms after attempts 0, 1 and 2.
constexpr int randomLastRetry = 3;
constexpr qint64 randomPauseMs = 3000;

// A key absent: not sent; a text: sent; anything else (null): sent as null.
InputField<QString> filterField(const QVariantMap &filters, const char *key)
{
    const auto it = filters.constFind(QLatin1String(key));
    // A default InputField means the key is left out of the request.
    if (it == filters.constEnd())
        return {};
    // Only a QString value is sent as text; QVariant(5) or an invalid QVariant is sent as null.
    if (it->typeId() == QMetaType::QString)
        return it->toString();
    return std::nullopt;
}

PhotosFiltersInput filtersInput(const QVariantMap &filters)
{
    return {
        .bri = filterField(filters, "bri"),
        .orien = filterField(filters, "orien"),
        .rez = filterField(filters, "rez"),
    };
}

std::optional<GraphQLStringList> stringList(const std::optional<QStringList> &texts)
{
    // An absent list stays none rather than becoming an empty list.
    if (!texts)
        return std::nullopt;
    GraphQLStringList out;
    for (const QString &text : *texts)
        out.append(text);
    return out;
}

// The answer to one attempt of fetchPhotos, with every argument of the call, so that a retry
// repeats it unchanged.
void handlePhotosResult(const GraphQLResult<PhotosQuery::Data> &result, int retry, const std::optional<QString> &before,
                        const std::optional<QString> &after, const QString &listId, const QVariantMap &filters,
                        const Network::PageCompletion &completion)
{
    if (!result.hasData()) {
        qCDebug(lcNet).noquote() << QStringLiteral("fetchPhotos retry %1").arg(retry);
        if (retry >= photosLastRetry) {
            completion(std::nullopt, std::nullopt, std::nullopt);
            return;
        }
        // The retry calls the public fetchPhotos again with the same arguments, so it goes through
        // the client current at that later moment. This path takes no ServiceCall and cannot be
        // cancelled.
        Dispatch::after(retry * photosPauseMs, nullptr, [=] {
            Network::fetchPhotos(retry + 1, before, after, listId, filters, completion);
        });
        return;
    }
    const auto page = result.data->photos();
    // A missing page and a page without entries both end at once with three nones, and neither is
    // retried.
    const auto entries = page ? page->entries() : std::nullopt;
    if (!entries) {
        completion(std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    QList<PhotoPtr> photos;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        // An entry that fromPage turns into nothing is dropped; the rest keep the answer's order.
        if (PhotoPtr photo = PhotoEntry::fromPage(entries->at(i), i))
            photos.append(photo);
    }
    // The completion takes its cursors as (after, before), in that order.
    completion(photos, page->after(), page->before());
}

// The answer to one attempt of fetchRandomPhotos, with every argument of the call.
void handleRandomPhotosResult(const GraphQLResult<RandomPhotosQuery::Data> &result, int retry,
                              const std::optional<QStringList> &latestIds, qint64 count, const QStringList &screens,
                              const Network::PhotosCompletion &completion)
{
    if (!result.hasData()) {
        qCDebug(lcNet).noquote() << QStringLiteral("fetchRandomPhotos retry %1").arg(retry);
        // The retry limit is randomLastRetry (3), one more than for pages.
        if (retry >= randomLastRetry) {
            completion(std::nullopt);
            return;
        }
        Dispatch::after(retry * randomPauseMs, nullptr, [=] {
            Network::fetchRandomPhotos(retry + 1, latestIds, count, screens, completion);
        });
        return;
    }
    // A missing randomPhotos member ends at once with none, without a retry.
    const auto entries = result.data->randomPhotos();
    if (!entries) {
        completion(std::nullopt);
        return;
    }
    QList<PhotoPtr> photos;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        // Entries that fromRandom rejects are skipped, keeping the answer's order.
        if (PhotoPtr photo = PhotoEntry::fromRandom(entries->at(i), i))
            photos.append(photo);
    }
    completion(photos);
}

} // namespace

void Network::fetchPhotos(int retry, const std::optional<QString> &before, const std::optional<QString> &after,
                          const QString &listId, const QVariantMap &filters, PageCompletion completion)
{
    // PhotosQuery takes the cursors as after then before, the reverse of this method's parameter
    // order.
    const PhotosQuery query(after, before, listId, filtersInput(filters));
    send(query, [=](const GraphQLResult<PhotosQuery::Data> &result) {
        handlePhotosResult(result, retry, before, after, listId, filters, completion);
    });
}

void Network::fetchRandomPhotos(int retry, const std::optional<QStringList> &latestIds, qint64 count,
                                const QStringList &screens, PhotosCompletion completion)
{
    // screens is always sent as a list, even when empty, while latestIds can be sent as none.
    const RandomPhotosQuery query(stringList(latestIds), count, stringList(screens));
    send(query, [=](const GraphQLResult<RandomPhotosQuery::Data> &result) {
        handleRandomPhotosResult(result, retry, latestIds, count, screens, completion);
    });
}
