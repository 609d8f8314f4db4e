// Reaction posting, the one reaction operation of Network.
#include "Network.h"

#include "CreateReactionMutation.h"
#include "Logging.h"

namespace {

// Three attempts (0–2). The first retry goes through retrySoon, the second after 1 × 500 ms.
constexpr int lastAttempt = 2;
constexpr qint64 retryPauseMs = 500;

Reaction reactionFrom(const CreateReactionMutation::Data::CreateReaction &answer)
{
    // Missing answer fields become empty texts in the Reaction.
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    return {text(answer.id()),     text(answer.type()),    text(answer.status()),
            text(answer.deviceId()), text(answer.photoId()), text(answer.photoUrl())};
}

void post(int attempt, const QString &photoId, const QString &type, const std::optional<QStringList> &screens,
          ServiceCall call, Network::ReactionCompletion completion)
{
    // A screens value of none is kept as none, separate from an empty list.
    std::optional<GraphQLStringList> screenList;
    if (screens) {
        screenList.emplace();
        for (const QString &s : *screens)
            screenList->append(s);
    }
    // The screen texts are copied into the mutation's list type, and the raw screens are kept for
    // the retry, which rebuilds the mutation.
    const CreateReactionMutation mutation(photoId, type, screenList);
    Network::send(mutation, [=](const GraphQLResult<CreateReactionMutation::Data> &result) {
        if (result.hasData()) {
            const auto answer = result.data->createReaction();
            completion(answer ? std::optional<Reaction>(reactionFrom(*answer)) : std::nullopt);
            return;
        }
        // A cancelled result or a failure on attempt 2 completes with none.
        if (result.cancelled || attempt >= lastAttempt) {
            completion(std::nullopt);
            return;
        }
        const auto retry = [=] { post(attempt + 1, photoId, type, screens, call, completion); };
        // After attempt 0 the retry goes through retrySoon instead of a zero-length retryAfter.
        if (attempt == 0)
            call.retrySoon(retry);
        else
            call.retryAfter(attempt * retryPauseMs, retry);
    }, call);
}

} // namespace

ServiceCall Network::createReaction(int attempt, const PhotoPtr &photo, ReactionType type,
                                    const std::optional<QStringList> &screens, ReactionCompletion completion)
{
    // A null photo gives an empty id, so it takes the same path as a photo without an id.
    const QString photoId = photo ? photo->id() : QString();
    if (photoId.isEmpty()) {
        qCDebug(lcNet) << "reaction" << toText(type) << "not posted: the photo has no id";
        completion(std::nullopt);
        // The completion has already run, and a default ServiceCall is returned, with nothing
        // behind it.
        return {};
    }
    ServiceCall call;
    // The type is turned into text once here, and every attempt sends that same text.
    post(attempt, photoId, toText(type), screens, call, std::move(completion));
    return call;
}
