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

#include <memory>

GraphQLClient::GraphQLClient(const QUrl &endpoint, QObject *parent)
    : QObject(parent)
    , m_endpoint(endpoint)
    , m_manager(new QNetworkAccessManager(this))
{
}

GraphQLClient::~GraphQLClient() = default;

void GraphQLClient::send(const GraphQLOperation &operation, Handler handler)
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
    // The first requests of a launch wait for the device token, which the keyring may still be
    // reading, so that they carry it (at most as long as the start-up allows).
    Preferences *prefs = Preferences::shared();
    if (prefs && !prefs->isDeviceTokenSettled()) {
        connect(
            prefs, &Preferences::deviceTokenSettled, this,
            [this, request, body = operation.requestBody(), selections = &operation.selections(),
             name = operation.operationName(), typeName = operation.typeName(), handler = std::move(handler)] {
                post(request, body, *selections, name, typeName, handler);
            },
            Qt::SingleShotConnection);
        return;
    }
    post(request, operation.requestBody(), operation.selections(), operation.operationName(), operation.typeName(),
         handler);
}

void GraphQLClient::post(QNetworkRequest request, const QByteArray &body, const GraphQLFields &selectionFields,
                         const QString &operationName, const char *typeName, Handler handler)
{
    CustomInterceptor::intercept(request, typeName);
    QNetworkReply *reply = m_manager->post(request, body);
    AnswerSizeCap::watch(reply, AnswerSizeCap::graphQLBytes);
    ++m_pending;

    auto timedOut = std::make_shared<bool>(false);
    Scheduler *scheduler = Scheduler::shared();
    const Scheduler::TaskId timeout = scheduler->schedule(m_timeoutMs, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    const GraphQLFields *selections = &selectionFields;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, selections, timedOut, scheduler, timeout, name = operationName,
             handler = std::move(handler)] {
                // Only on the scheduler that holds it (tests swap schedulers); otherwise the step
                // ends by itself with the reply, its context.
                if (Scheduler::shared() == scheduler)
                    scheduler->cancel(timeout);
                finish(reply, *selections, name, *timedOut, handler);
            });
}

void GraphQLClient::finish(QNetworkReply *reply, const GraphQLFields &selections, const QString &operationName,
                           bool timedOut, const Handler &handler)
{
    reply->deleteLater();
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

    --m_pending;
    handler(result);
    if (m_retired && m_pending == 0)
        deleteLater();
}

void GraphQLClient::retire()
{
    m_retired = true;
    if (m_pending == 0)
        deleteLater();
}
