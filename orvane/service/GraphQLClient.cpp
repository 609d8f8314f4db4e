#include "GraphQLClient.h"

#include "AnswerSizeCap.h"
#include "CustomInterceptor.h"
#include "Scheduler.h"
#include "GraphQLResponse.h"
#include "Logging.h"
#include "Preferences.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

GraphQLClient::GraphQLClient(const QUrl &endpoint, QObject *parent)
    : QObject(parent)
    , m_endpoint(endpoint)
    , m_manager(new QNetworkAccessManager(this))
{
}

GraphQLClient::~GraphQLClient() = default;

GraphQLClient::RequestId GraphQLClient::send(const GraphQLOperation &operation, Handler handler)
{
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The bearer token goes to the endpoint's origin only, never along a redirect elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("x-graphql-operation-name", operation.operationName().toUtf8());
    request.setRawHeader("x-graphql-operation-type",
                         operation.kind() == GraphQLOperation::Kind::Query ? "query" : "mutation");
    request.setRawHeader("graphql-client-name", ORVANE_APP_ID);
    request.setRawHeader("graphql-client-version", ORVANE_VERSION "-" ORVANE_BUILD_NUMBER);
    const RequestId id = ++m_lastId;
    m_queue.push_back({id, request, operation.requestBody(), &operation.selections(), operation.operationName(),
                       operation.typeName(), std::move(handler)});
    ++m_pending;
    sendNext();
    return id;
}

void GraphQLClient::sendNext()
{
    // Over HTTP/2 every request shares the one connection already, so none needs to wait.
    while (!m_queue.empty() && !m_awaitingToken && (m_inFlight.empty() || m_sharesConnection))
        sendFront();
}

void GraphQLClient::sendFront()
{
    // The first requests of a launch wait for the device token, which the keyring may still be
    // reading, so that they carry it (at most as long as the start-up allows).
    Preferences *prefs = Preferences::shared();
    if (prefs && !prefs->isDeviceTokenSettled()) {
        m_awaitingToken = true;
        connect(
            prefs, &Preferences::deviceTokenSettled, this,
            [this] {
                m_awaitingToken = false;
                sendNext();
            },
            Qt::SingleShotConnection);
        return;
    }
    Request next = std::move(m_queue.front());
    m_queue.pop_front();
    post(std::move(next));
}

void GraphQLClient::post(Request r)
{
    CustomInterceptor::intercept(r.request, r.typeName);
    QNetworkReply *reply = transmit(r.request, r.body);
    AnswerSizeCap::watch(reply, AnswerSizeCap::graphQLBytes);

    auto timedOut = std::make_shared<bool>(false);
    Scheduler *scheduler = Scheduler::shared();
    const Scheduler::TaskId timeout = scheduler->schedule(m_timeoutMs, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    m_inFlight.push_back(InFlight{r.id, reply, std::move(r.handler), scheduler, timeout});
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, selections = r.selections, timedOut, name = r.operationName] {
                finish(reply, *selections, name, *timedOut);
            });
}

QNetworkReply *GraphQLClient::transmit(const QNetworkRequest &request, const QByteArray &body)
{
    return m_manager->post(request, body);
}

void GraphQLClient::cancel(RequestId id)
{
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [id](const Request &r) { return r.id == id; });
    if (queued != m_queue.end()) {
        const Handler handler = std::move(queued->handler);
        m_queue.erase(queued);
        --m_pending;
        handler(GraphQLResult<GraphQLObject>::cancelledByCaller());
        releaseIfRetired();
        return;
    }
    const auto sent = std::find_if(m_inFlight.begin(), m_inFlight.end(), [id](const InFlight &f) { return f.id == id; });
    if (sent == m_inFlight.end())
        return;
    // A request already sent stays sent: the service has it and acts on it whatever we do. The
    // abort only stops our reading of the answer, so that the connection is free for the next.
    QNetworkReply *reply = sent->reply;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    complete(reply, GraphQLResult<GraphQLObject>::cancelledByCaller());
}

void GraphQLClient::finish(QNetworkReply *reply, const GraphQLFields &selections, const QString &operationName,
                           bool timedOut)
{
    reply->deleteLater();
    if (reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
        m_sharesConnection = true;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;

    GraphQLResult<GraphQLObject> result;
    if (timedOut)
        result = GraphQLResult<GraphQLObject>::failed(QStringLiteral("timed out"));
    else if (AnswerSizeCap::exceeded(reply))
        result = GraphQLResult<GraphQLObject>::failed(AnswerSizeCap::failureText(AnswerSizeCap::graphQLBytes));
    else if (status == 0)
        result = GraphQLResult<GraphQLObject>::failed(reply->errorString());
    else if (status < 200 || status > 299)
        result = GraphQLResult<GraphQLObject>::failed(QStringLiteral("HTTP status %1").arg(status));
    else if (reply->error() != QNetworkReply::NoError)
        result = GraphQLResult<GraphQLObject>::failed(reply->errorString());
    else
        result = GraphQLResponse::read(reply->readAll(), selections);

    if (result.isFailure()) {
        qCInfo(lcNet).noquote() << operationName << "failed:" << *result.failure;
    } else {
        for (const QJsonValue &error : std::as_const(result.errors))
            qCDebug(lcNet).noquote() << operationName << "error:" << error.toObject().value(QLatin1String("message")).toString();
    }

    complete(reply, result);
}

void GraphQLClient::complete(QNetworkReply *reply, const GraphQLResult<GraphQLObject> &result)
{
    const auto found =
        std::find_if(m_inFlight.begin(), m_inFlight.end(), [reply](const InFlight &f) { return f.reply == reply; });
    const InFlight ended = std::move(*found);
    m_inFlight.erase(found);
    // Only on the scheduler that holds it (tests swap schedulers); otherwise the step ends by
    // itself with the reply, its context.
    if (Scheduler::shared() == ended.scheduler)
        ended.scheduler->cancel(ended.timeout);
    --m_pending;
    // The next request goes before this handler runs, so that one the handler sends (a retry)
    // queues behind those already waiting instead of overtaking them.
    sendNext();
    ended.handler(result);
    releaseIfRetired();
}

void GraphQLClient::retire()
{
    m_retired = true;
    releaseIfRetired();
}

void GraphQLClient::releaseIfRetired()
{
    if (m_retired && m_pending == 0)
        deleteLater();
}
