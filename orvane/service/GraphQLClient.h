#pragma once

#include "GraphQLOperation.h"
#include "GraphQLResult.h"
#include "Scheduler.h"

#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The one way GraphQL requests leave the program: every request is an HTTP POST of the
// operation's JSON body to the endpoint, with the header step, a time-out, and one reading of the
// answer (status, JSON, "errors", the document's field list). Each client has its own connection
// manager, without cookies or a cache, and keeps at most one connection to its endpoint's host:
// requests go one at a time, in the order sent, each the moment the one before has ended (its
// time-out counts from then), until an answer shows that the host speaks HTTP/2, which carries
// every request over one connection; from then on they go at once. The handler runs exactly once, on the GUI thread. A request the
// caller no longer needs is cancelled, so that it holds up no request behind it.
class GraphQLClient : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 defaultTimeoutMs = 20'000;

    explicit GraphQLClient(const QUrl &endpoint, QObject *parent = nullptr);
    ~GraphQLClient() override;

    QUrl endpoint() const { return m_endpoint; }
    // Counted on the shared scheduler, so tests run it in fake time.
    void setTimeoutMs(qint64 ms) { m_timeoutMs = ms; }
    // Requests sent or waiting for their turn whose handler has not run yet.
    int pendingCount() const { return m_pending; }

    using Handler = std::function<void(const GraphQLResult<GraphQLObject> &)>;
    using RequestId = quint64;
    RequestId send(const GraphQLOperation &operation, Handler handler);

    // Typed form: the handler receives the operation's Data.
    template <typename Op>
    RequestId send(const Op &operation, std::function<void(const GraphQLResult<typename Op::Data> &)> handler)
    {
        return send(static_cast<const GraphQLOperation &>(operation),
             Handler([handler = std::move(handler)](const GraphQLResult<GraphQLObject> &result) {
                 handler(result.template as<typename Op::Data>());
             }));
    }

    // Ends a request whose handler has not run yet: one waiting for its turn is dropped, one on its
    // way is aborted. Its handler runs before this returns, with a cancelled failure. A request that
    // has ended already is left alone.
    void cancel(RequestId id);

    // Lets the client go once its pending replies have ended (at once when there are none), so
    // that no completion is lost when the client is replaced.
    void retire();

protected:
    // Puts one request on the wire. Tests replace it to answer without a service.
    virtual QNetworkReply *transmit(const QNetworkRequest &request, const QByteArray &body);

private:
    struct Request
    {
        RequestId id;
        QNetworkRequest request;
        QByteArray body;
        const GraphQLFields *selections; // static storage (GraphQLOperation::selections)
        QString operationName;
        const char *typeName;
        Handler handler;
    };

    // A request on its way.
    struct InFlight
    {
        RequestId id;
        QNetworkReply *reply;
        Handler handler;
        Scheduler *scheduler;
        Scheduler::TaskId timeout;
    };

    void sendNext();
    void sendFront();
    void post(Request request);
    void finish(QNetworkReply *reply, const GraphQLFields &selections, const QString &operationName, bool timedOut);
    // The end of a request on its way: the next one leaves, then its handler runs.
    void complete(QNetworkReply *reply, const GraphQLResult<GraphQLObject> &result);
    void releaseIfRetired();

    QUrl m_endpoint;
    QNetworkAccessManager *m_manager;
    qint64 m_timeoutMs = defaultTimeoutMs;
    // Every request goes to m_endpoint, so this one queue is the queue of its host. Qt has no
    // per-host limit for HTTP/1.1 (it would open up to six connections).
    std::deque<Request> m_queue;
    std::vector<InFlight> m_inFlight; // one, until the host is known to speak HTTP/2
    bool m_sharesConnection = false;
    bool m_awaitingToken = false;
    RequestId m_lastId = 0;
    int m_pending = 0;
    bool m_retired = false;
};
