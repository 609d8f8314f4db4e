/*
 * Holds the GraphQL clients and the service addresses, and fetches the configuration. client()
 * lazily builds a GraphQLClient for endpoint(). setEndpoint() stores a new address, builds a
 * client for it and appends that client to m_clients, retiring the oldest first when two are
 * already held, so no more than two are ever kept. fetchEndpoint() GETs the configuration address
 * through the shared QNetworkAccessManager. handleEndpointReply() then checks size, status,
 * content type and transport error in that order before decoding. It passes any url and feedurl
 * through setEndpoint and setFeedurl, and emits endpointFetched.
 */
#include "Network.h"

#include "AnswerSizeCap.h"
#include "ConfigurationAnswer.h"
#include "Logging.h"
#include "Preferences.h"
#include "ServiceAddress.h"
#include "ServiceCookieJar.h"
#include "Shared.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The configuration transfer times out after 60 seconds without progress.
constexpr int configurationTimeoutMs = 60'000;

} // namespace

Network *Network::shared()
{
    return Shared<Network>::instance();
}

Network::Network(QObject *parent)
    : QObject(parent)
    , m_http(new QNetworkAccessManager(this))
    , m_cookies(new ServiceCookieJar(m_http))
{
    m_http->setCookieJar(m_cookies);
}

Network::~Network() = default;

QString Network::endpoint() const
{
    const QString stored = Preferences::shared()->apiEndpoint();
    // Only a null stored text selects the default. Any other text, even one that is not an
    // acceptable address, is returned as is and checked later by makeClient or setEndpoint.
    return stored.isNull() ? ServiceAddress::defaultEndpoint().toString() : stored;
}

QString Network::feedurl() const
{
    const QString stored = Preferences::shared()->apiUpdateFeedUrl();
    // Unlike the endpoint, the feed is validated on every read, so a stored non-https feed is
    // never returned.
    if (!stored.isNull() && ServiceAddress::isAcceptableFromService(stored))
        return stored;
    if (!stored.isNull())
        qCInfo(lcNet) << "ignoring the stored update feed" << stored << "(not an https address)";
    return ServiceAddress::defaultFeedUrl().toString();
}

bool Network::setFeedurl(const QString &feedurl)
{
    if (!ServiceAddress::isAcceptableFromService(feedurl)) {
        qCInfo(lcNet) << "ignoring the update feed" << feedurl << "(not an https address)";
        return false;
    }
    Preferences::shared()->setApiUpdateFeedUrl(feedurl);
    return true;
}

GraphQLClient *Network::client()
{
    // The current client is the last one appended.
    if (m_clients.isEmpty())
        adopt(makeClient());
    return m_clients.constLast();
}

std::unique_ptr<GraphQLClient> Network::makeClient() const
{
    const QString text = endpoint();
    // Strict parsing, so malformed text yields an invalid URL, which the check below then turns
    // into the default endpoint.
    QUrl url(text, QUrl::StrictMode);
    if (!ServiceAddress::isAcceptableFromService(url)) {
        qCInfo(lcNet) << "the stored endpoint" << text << "is not an https address; using the default";
        url = ServiceAddress::defaultEndpoint();
    }
    return std::make_unique<GraphQLClient>(url);
}

bool Network::setEndpoint(const QString &endpoint)
{
    // This compares against endpoint(), which yields the default when nothing is stored. Passing
    // the default address with nothing stored therefore returns false and stores nothing.
    if (endpoint == this->endpoint())
        return false;
    if (!ServiceAddress::isAcceptableFromService(endpoint)) {
        qCInfo(lcNet) << "ignoring the endpoint" << endpoint << "(not an https address)";
        return false;
    }
    Preferences::shared()->setApiEndpoint(endpoint);
    // The client is built after storing, because makeClient() reads the address back through
    // endpoint().
    auto fresh = makeClient();
    // With [A, B], setting C retires A and leaves [B, C]; with [A] it leaves [A, B], so the
    // previous client is kept.
    if (m_clients.size() >= 2)
        m_clients.takeFirst()->retire();
    adopt(std::move(fresh));
    return true;
}

void Network::adopt(std::unique_ptr<GraphQLClient> client)
{
    // Parenting to this makes Qt delete the client with Network; releasing hands ownership to that
    // parent while m_clients keeps a raw pointer.
    client->setParent(this);
    m_clients.append(client.release());
}

void Network::fetchEndpoint()
{
    QNetworkRequest request(ServiceAddress::configurationUrl());
    request.setTransferTimeout(configurationTimeoutMs);
    QNetworkReply *reply = m_http->get(request);
    // The size watch is attached before the reply can finish, so exceeded() can be asked in the
    // handler.
    AnswerSizeCap::watch(reply, AnswerSizeCap::configurationBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater only defers deletion, so the reply stays valid through the handler below.
        reply->deleteLater();
        handleEndpointReply(reply);
    });
}

void Network::handleEndpointReply(QNetworkReply *reply)
{
    // Without an HTTP answer the attribute is invalid and toInt() gives 0, which the status == 0
    // branch reports with the transport's error text.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Every branch below overwrites this default, so the empty failure is never reported as is.
    Result<RootType> root = Failure{};
    if (AnswerSizeCap::exceeded(reply))
        root = Failure{AnswerSizeCap::failureText(AnswerSizeCap::configurationBytes)};
    else if (status == 0)
        root = Failure{reply->errorString()};
    else if (status < 200 || status > 299)
        root = Failure{QStringLiteral("HTTP status %1").arg(status)};
    else if (!ConfigurationAnswer::isJsonContentType(reply->rawHeader("Content-Type")))
        root = Failure{QStringLiteral("content type \"%1\"").arg(QString::fromLatin1(reply->rawHeader("Content-Type")))};
    else if (reply->error() != QNetworkReply::NoError)
        root = Failure{reply->errorString()};
    else
        root = RootType::decode(reply->readAll());

    if (!root) {
        qCInfo(lcNet).noquote() << "configuration fetch failed:" << root.error();
        emit endpointFetched(false);
        return;
    }
    // A decoded answer without data, or with neither url nor feedurl, changes nothing yet still
    // counts as accepted.
    if (root->data) {
        const EndpointType &data = *root->data;
        if (data.url) {
            qCDebug(lcNet) << "configuration: url" << *data.url << "feedurl" << data.feedurl.value_or(QString());
            // A url that equals the stored endpoint or is not https is refused inside setEndpoint,
            // and the fetch is still reported as accepted.
            setEndpoint(*data.url);
        }
        if (data.feedurl)
            setFeedurl(*data.feedurl);
    }
    qCDebug(lcNet) << "Validation Successful";
    emit endpointFetched(true);
}
