#pragma once

#include "GraphQLOperation.h"
#include "GraphQLResult.h"

#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The one way GraphQL requests leave the program: every request is an HTTP POST of the
// operation's JSON body to the endpoint, with the header step, a time-out, and one reading of the
// answer (status, JSON, "errors", the document's field list). Each client has its own connection
// manager, without cookies or a cache. The handler runs exactly once, on the GUI thread.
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
    int pendingCount() const { return m_pending; }

    using Handler = std::function<void(const GraphQLResult<GraphQLObject> &)>;
    void send(const GraphQLOperation &operation, Handler handler);

    // Typed form: the handler receives the operation's Data.
    template <typename Op>
    void send(const Op &operation, std::function<void(const GraphQLResult<typename Op::Data> &)> handler)
    {
        send(static_cast<const GraphQLOperation &>(operation),
             Handler([handler = std::move(handler)](const GraphQLResult<GraphQLObject> &result) {
                 handler(result.template as<typename Op::Data>());
             }));
    }

    // Lets the client go once its pending replies have ended (at once when there are none), so
    // that no completion is lost when the client is replaced.
    void retire();

private:
    void post(QNetworkRequest request, const QByteArray &body, const GraphQLFields &selectionFields,
              const QString &operationName, const char *typeName, Handler handler);
    void finish(QNetworkReply *reply, const GraphQLFields &selections, const QString &operationName, bool timedOut,
                const Handler &handler);

    QUrl m_endpoint;
    QNetworkAccessManager *m_manager;
    qint64 m_timeoutMs = defaultTimeoutMs;
    int m_pending = 0;
    bool m_retired = false;
};
