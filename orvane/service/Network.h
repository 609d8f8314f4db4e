#pragma once

#include "GraphQLClient.h"
#include "Photo.h"
#include "Reaction.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The one holder of the GraphQL client through which every service operation runs, of the two
// service addresses the service may move at launch (the GraphQL endpoint, "api.endpoint", and the
// update feed, "api.update.feedurl"), and of the shared HTTP client (configuration fetch, picture
// downloads, the "token" cookie). Used on the GUI thread only.
class Network : public QObject
{
    Q_OBJECT
public:
    // The configuration endpoint's answer: {"data": {"url": ..., "feedurl": ...}}, every member
    // optional, a null counting as absent.
    struct EndpointType
    {
        std::optional<QString> url;
        std::optional<QString> feedurl;
    };
    struct RootType
    {
        std::optional<EndpointType> data;
        // None when the text is not a JSON object or a member has the wrong JSON type.
        static std::optional<RootType> decode(const QByteArray &json, QString *error = nullptr);
    };

    static Network *shared();

    explicit Network(QObject *parent = nullptr);
    ~Network() override;

    // The stored endpoint text, or the service's default "/graphql" address.
    QString endpoint() const;
    // The stored update-feed address when acceptable, else the default feed.
    QString feedurl() const;
    // Stores a new update-feed address; only an acceptable address (ServiceAddress::isAcceptable).
    bool setFeedurl(const QString &feedurl);

    // The clients made so far, the current one last: at most two after an endpoint change.
    const QList<GraphQLClient *> &clients() const { return m_clients; }
    // The current client; made on first use.
    GraphQLClient *client();
    // A new client for the stored endpoint (the default one when the stored text is not an
    // acceptable address). Does not touch clients().
    std::unique_ptr<GraphQLClient> makeClient() const;
    // Stores a new endpoint and makes a client for it the current one. Ignored (false) when the
    // text equals the stored endpoint or is not an acceptable address. A replaced client lives
    // until its pending replies have ended.
    bool setEndpoint(const QString &endpoint);

    // Asks the configuration endpoint once whether the endpoint or the feed moved; the answer is
    // handled later, on the GUI thread, and then endpointFetched() is emitted.
    void fetchEndpoint();

    // The shared HTTP client: one connection manager with one cookie jar.
    QNetworkAccessManager *http() const { return m_http; }

    // Sends an operation through the client current at this moment.
    template <typename Op>
    static void send(const Op &operation, std::function<void(const GraphQLResult<typename Op::Data> &)> handler)
    {
        shared()->client()->send(operation, std::move(handler));
    }

    using ReactionCompletion = std::function<void(const std::optional<Reaction> &)>;
    // Posts a reaction ("PICK", "TRASH") about a photo, with one text per screen for a "PICK" that
    // wants a picture prepared for those screens. The photo's id is taken now and sent by every
    // attempt (the record may be gone by a retry); a photo without an id sends nothing and gets
    // none. A failed attempt is tried again after `attempt` x 0.5 s, three attempts in all; an
    // answer without a reaction ends at once. The completion runs once, on the GUI thread.
    static void createReaction(int attempt, const PhotoPtr &photo, const QString &type,
                               const std::optional<QStringList> &screens, ReactionCompletion completion);

signals:
    // The configuration answer was taken (true) or the fetch failed and changed nothing (false).
    void endpointFetched(bool accepted);

private:
    void adopt(std::unique_ptr<GraphQLClient> client);
    void handleEndpointReply(QNetworkReply *reply);

    QList<GraphQLClient *> m_clients;
    QNetworkAccessManager *m_http;
};
