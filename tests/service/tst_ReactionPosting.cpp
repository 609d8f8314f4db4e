/*
 * Drives Network::createReaction against a scripted fake service and checks how many
 * CreateReaction requests go out, what variables each one carries and what the completion
 * receives. Answers gathers every completion value, so a test can tell a single call from a
 * repeated one. Each case builds its own ServiceTestScope and ScopedFakeTime, so scripted faults,
 * recorded requests and scheduled delays start empty. The retry delay passes only when the test
 * advances the fake scheduler.
 */
#include "QtPrinters.h"

#include "FakeScheduler.h"
#include "ServiceTestScope.h"
#include "TestUtil.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {
// Keeps every value the completion is called with, in order; the lambda captures this, so an
// Answers must outlive the request it is handed to.
struct Answers
{
    QList<std::optional<Reaction>> received;
    Network::ReactionCompletion completion()
    {
        return [this](const std::optional<Reaction> &r) { received << r; };
    }
};
} // namespace

// Up to three attempts, the third 0.5 s after the second failure; an answer without a reaction
// ends at once; the completion runs once.
TEST(ReactionPosting, AttemptsAndAnswers)
{
    // Reading the cases: "no data" fails all three answers with GraphQL errors and so is retried
    // like an HTTP failure, while "null reaction" alters one answer and still stops after one
    // attempt with no reaction.
    const struct
    {
        const char *label;
        std::optional<FixtureFault> fault;
        int failures; // answers the fault changes
        int attempts;
        bool reaction;
        bool photoUrl;
    } cases[] = {
        {"answered", std::nullopt, 0, 1, true, true},
        {"second attempt answers", FixtureFault::httpStatus(500), 1, 2, true, true},
        {"third attempt answers", FixtureFault::httpStatus(502), 2, 3, true, true},
        {"three failures", FixtureFault::httpStatus(503), 3, 3, false, false},
        {"no data", FixtureFault::graphQLErrors(QStringLiteral("busy")), 3, 3, false, false},
        {"null reaction", FixtureFault::nullRoot(), 1, 1, false, false},
        {"no picture address", FixtureFault::setField(QStringLiteral("data.createReaction.photoUrl"), QJsonValue::Null), 1, 1, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ServiceTestScope scope;
        ScopedFakeTime time;
        if (c.fault)
            scope.service.script(QStringLiteral("CreateReaction"), *c.fault, c.failures);
        Answers answers;
        Network::createReaction(0, Photo::make({.id = QStringLiteral("p1")}), ReactionType::Pick, QStringList{QStringLiteral("0.0,0.0,1512.0,982.0")},
                                answers.completion());
        // The second attempt follows at once; the third waits 0.5 s of (fake) time.
        const auto thirdWaits = [&] { return time.scheduler().scheduledDelays().contains(500); };
        // Returns once the completion has run, which covers the cases that end within two
        // attempts, or once a 500 ms delay is scheduled, which happens only after the second
        // failure.
        ASSERT_TRUE(waitUntil([&] { return !answers.received.isEmpty() || thirdWaits(); }));
        if (answers.received.isEmpty()) {
            // Advancing 499 ms keeps the third attempt pending, so exactly two requests exist; the
            // last millisecond then releases it.
            time.scheduler().advance(499);
            EXPECT_EQ(scope.service.requests(QStringLiteral("CreateReaction")).size(), 2);
            time.scheduler().advance(1);
            ASSERT_TRUE(waitUntil([&] { return !answers.received.isEmpty(); }));
        }
        // Lets any further request or completion call still queued arrive before the counts are
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(scope.service.requests(QStringLiteral("CreateReaction")).size(), c.attempts);
        ASSERT_EQ(answers.received.size(), 1);
        const std::optional<Reaction> &reaction = answers.received.first();
        ASSERT_EQ(reaction.has_value(), c.reaction);
        if (reaction) {
            EXPECT_EQ(reaction->photoId, QStringLiteral("p1"));
            EXPECT_EQ(reaction->type, QStringLiteral("PICK"));
            EXPECT_EQ(reaction->photoUrl.isNull(), !c.photoUrl);
        }
    }
}

// Every attempt sends the id taken at the call, even when the photo has changed since; the
// screens are sent as given, or as null.
TEST(ReactionPosting, RetriesSendWhatTheCallGave)
{
    // Trash with no screens must send a JSON null; Pick with two screens must send both strings as
    // an array in the given order.
    const struct
    {
        ReactionType reaction;
        const char *type;
        std::optional<QStringList> screens;
        QJsonValue sent;
    } cases[] = {
        {ReactionType::Trash, "TRASH", std::nullopt, QJsonValue::Null},
        {ReactionType::Pick, "PICK", QStringList{QStringLiteral("0.0,0.0,1512.0,982.0"), QStringLiteral("-1920.0,0.0,1920.0,1080.0")},
         QJsonArray{QStringLiteral("0.0,0.0,1512.0,982.0"), QStringLiteral("-1920.0,0.0,1920.0,1080.0")}},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        ScopedFakeTime time;
        // One scripted 500 forces a retry, so two requests are compared, and the second is sent
        // after the id has changed.
        scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::httpStatus(500), 1);
        const PhotoPtr photo = Photo::make({.id = QStringLiteral("trashed")});
        Answers answers;
        Network::createReaction(0, photo, c.reaction, c.screens, answers.completion());
        photo->setId(QStringLiteral("another")); // as good as deleted: the record is not read again
        ASSERT_TRUE(waitUntil([&] { return !answers.received.isEmpty(); }));
        const auto requests = scope.service.requests(QStringLiteral("CreateReaction"));
        ASSERT_EQ(requests.size(), 2);
        for (const auto &request : requests) {
            EXPECT_EQ(request.variables().value(QStringLiteral("photoId")).toString(), QStringLiteral("trashed"));
            EXPECT_EQ(request.variables().value(QStringLiteral("type")).toString(), QString::fromLatin1(c.type));
            EXPECT_EQ(request.variables().value(QStringLiteral("screens")), c.sent);
        }
    }
}

// Covers both a photo with an empty id and a null PhotoPtr; the completion is checked straight
// after the call without waiting, so it must run synchronously with no reaction.
TEST(ReactionPosting, APhotoWithoutAnIdSendsNothing)
{
    ServiceTestScope scope;
    for (const PhotoPtr &photo : {std::make_shared<Photo>(), PhotoPtr()}) {
        Answers answers;
        Network::createReaction(0, photo, ReactionType::Trash, std::nullopt, answers.completion());
        ASSERT_EQ(answers.received.size(), 1);
        EXPECT_FALSE(answers.received.first().has_value());
    }
    // Drains the event loop so that a request queued by either call would be recorded before the
    // empty check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(scope.service.requests().isEmpty());
}
