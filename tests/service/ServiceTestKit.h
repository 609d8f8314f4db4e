#pragma once

#include "FakeScheduler.h"
#include "FixtureService.h"
#include "GraphQLClient.h"
#include "LogCapture.h"
#include "Logging.h"
#include "TestUtil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

// The pauses between attempts that a test has seen: every step put on the fake scheduler apart
// from the clients' request time-outs.
inline QList<qint64> retryDelays(const FakeScheduler &scheduler)
{
    QList<qint64> out;
    for (qint64 d : scheduler.scheduledDelays()) {
        if (d != GraphQLClient::defaultTimeoutMs)
            out << d;
    }
    return out;
}

// Walks a chain of failing attempts of `operation` in fake time: after each failure the pause
// asked for must be the next of `pauses`, and the next attempt must not leave before it has
// passed. Ends when `done` holds.
inline void walkRetries(FakeScheduler &scheduler, const FixtureService &service, const QString &operation,
                        const QList<qint64> &pauses, const std::function<bool()> &done)
{
    for (qsizetype i = 0; i < pauses.size(); ++i) {
        ASSERT_TRUE(waitUntil([&] { return retryDelays(scheduler).size() == i + 1; })) << "pause " << i;
        ASSERT_EQ(retryDelays(scheduler).at(i), pauses.at(i)) << "pause " << i;
        if (pauses.at(i) > 0) {
            scheduler.advance(pauses.at(i) - 1);
            EXPECT_EQ(service.requests(operation).size(), i + 1) << "sent before its pause " << i;
            scheduler.advance(1);
        } else {
            scheduler.runDue();
        }
    }
    ASSERT_TRUE(waitUntil(done));
}

// The lines written to the "orvane.net" category (debug included) while it lives.
class NetLogCapture : public LogCapture
{
public:
    NetLogCapture()
        : LogCapture("orvane.net")
    {
    }
};

// Answer pieces in the shape the documents select, for scripted answers.
namespace Answer {

inline QJsonObject photoEntry(const QJsonValue &id, const QJsonValue &urls = QJsonValue::Undefined)
{
    return {
        {QStringLiteral("__typename"), QStringLiteral("Photo")},
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), QStringLiteral("photo")},
        {QStringLiteral("color"), QStringLiteral("#102030")},
        {QStringLiteral("blurHash"), QStringLiteral("LKO2?U%2Tw=w]~RBVZRi};RPxuwH")},
        {QStringLiteral("creator"), QStringLiteral("Someone")},
        {QStringLiteral("urls"), urls.isUndefined()
                                     ? QJsonValue(QJsonObject{{QStringLiteral("__typename"), QStringLiteral("PhotoUrls")},
                                                              {QStringLiteral("thumb"), QString(QStringLiteral("http://127.0.0.1/t/") + id.toString())}})
                                     : urls},
        {QStringLiteral("width"), 1920},
        {QStringLiteral("height"), 1080},
        {QStringLiteral("link"), QJsonValue::Null},
        {QStringLiteral("linkable"), false},
        {QStringLiteral("heading"), QJsonValue::Null},
    };
}

// A "photos" object with entries of the given ids and an optional "after" cursor.
inline QJsonObject page(const QStringList &ids, const QJsonValue &after = QJsonValue::Null)
{
    QJsonArray entries;
    for (const QString &id : ids)
        entries.append(photoEntry(id));
    return {
        {QStringLiteral("__typename"), QStringLiteral("Photos")},
        {QStringLiteral("after"), after},
        {QStringLiteral("before"), QJsonValue::Null},
        {QStringLiteral("listId"), QJsonValue::Null},
        {QStringLiteral("entries"), entries},
    };
}

inline QJsonObject list(const QJsonValue &id, const QJsonValue &position, const QJsonValue &link = QJsonValue::Null)
{
    return {
        {QStringLiteral("__typename"), QStringLiteral("SimpleList")},
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), QString(QStringLiteral("Name ") + id.toString())},
        {QStringLiteral("type"), QStringLiteral("photos")},
        {QStringLiteral("link"), link},
        {QStringLiteral("position"), position},
        {QStringLiteral("description"), QStringLiteral("dropped")},
    };
}

} // namespace Answer
