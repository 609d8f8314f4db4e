#pragma once

#include "ConfigurationAnswer.h"
#include "Device.h"
#include "DeviceMutationVariables.h"
#include "GraphQLClient.h"
#include "LIST.h"
#include "Photo.h"
#include "Reaction.h"
#include "Result.h"
#include "ServiceCall.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class ServiceCookieJar;

// The one holder of the GraphQL client through which every service operation runs, of the two
// service addresses the service may move at launch (the GraphQL endpoint, "api.endpoint", and the
// update feed, "api.update.feedurl"), and of the shared HTTP client (configuration fetch, picture
// downloads, the "token" cookie). Used on the GUI thread only.
class Network : public QObject
{
    Q_OBJECT
public:
    // The configuration endpoint's answer.
    using RootType = ConfigurationAnswer;
    using EndpointType = ConfigurationAnswer::Endpoint;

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

    // The shared HTTP client: one connection manager with one cookie jar (a ServiceCookieJar).
    QNetworkAccessManager *http() const { return m_http; }

    // Sends an operation through the client current at this moment.
    template <typename Op>
    static void send(const Op &operation, std::function<void(const GraphQLResult<typename Op::Data> &)> handler)
    {
        shared()->client()->send(operation, std::move(handler));
    }
    // The same as an attempt of `call`: a cancelled call ends at once with a cancelled failure.
    template <typename Op>
    static void send(const Op &operation, std::function<void(const GraphQLResult<typename Op::Data> &)> handler,
                     ServiceCall call)
    {
        if (call.isCancelled()) {
            handler(GraphQLResult<typename Op::Data>::cancelledByCaller());
            return;
        }
        GraphQLClient *current = shared()->client();
        call.track(current, current->send(operation, std::move(handler)));
    }

    // The service's operations. Each is called on the GUI thread, sends through the client current
    // at that moment (a retry through the one current then) and calls its completion exactly once,
    // on the GUI thread. `retry` is the attempt number, 0 from every caller; a failed attempt (a
    // failure, or an answer without data) is sent again after `retry` times the operation's pause
    // until the last attempt; an answer whose expected member is missing or null ends at once.
    // Those that return a ServiceCall can be cancelled through it: the completion then runs at
    // once with none, and no retry follows.
    using DeviceCompletion = std::function<void(const std::optional<Device> &device)>;
    using PageCompletion = std::function<void(const std::optional<QList<PhotoPtr>> &photos,
                                              const std::optional<QString> &after,
                                              const std::optional<QString> &before)>;
    using PhotosCompletion = std::function<void(const std::optional<QList<PhotoPtr>> &photos)>;
    using ListsCompletion = std::function<void(const std::optional<QList<ListPtr>> &lists)>;

    // The device check-in with the twelve entries of checkinDictionary(), built anew for each
    // attempt: at most 3 attempts, 0.5 s apart times the attempt number; logs "retry: N".
    static ServiceCall checkinDevice(int retry, DeviceCompletion completion);
    // A new push token: the update-device mutation with only "uid" and "apnsToken". No retry.
    static void updateDeviceToken(const QString &token, DeviceCompletion completion);
    // A settings snapshot (Preference::toDictionary()): only "uid" and "preferences". No retry.
    static void uploadPreferences(const QVariantMap &preferences, DeviceCompletion completion);
    // The check-in's device dictionary from the current settings and installation: "uid",
    // "appVer", "appBuild" (double), "deviceModel", "osName", "osVer", "lang" (the system locale's
    // language, "en" without one), "prefLang", "screens" (QStringList), "distr" (qint64),
    // "apnsToken" and "preferences" (QVariantMap); "uid" and "apnsToken" hold no value when none
    // is stored (no push service gives a token on Linux).
    static QVariantMap checkinDictionary();
    // CheckinDeviceMutation or UpdateDeviceMutation from a device dictionary
    // (DeviceMutationVariables::fromDictionary says which entries are taken).
    template <typename Mutation>
    static Mutation makeDeviceMutation(const QVariantMap &device)
    {
        return Mutation(DeviceMutationVariables::fromDictionary(device));
    }

    // Puts a session cookie of these four properties into the shared HTTP client's cookie jar,
    // replacing one of the same name, domain and path. Only for the service's hosts
    // (ServiceAddress::cookieHosts()), marked Secure when the service is https, and sent to the
    // service's origins only (not to another port of those hosts), so that the device token travels
    // nowhere else and never in clear; a cookie that cannot be made (empty
    // name, characters a cookie cannot hold) or that is meant for another host is dropped with a
    // log line (the value is never logged).
    static void setSessionCookie(const QString &domain, const QString &path, const QString &name,
                                 const QString &value);

    // One page of a list's feed. `filters` maps "bri", "orien" and "rez" to a text or to null
    // (sent as null); absent keys and other keys are not sent. The page's photos are unmanaged
    // copies in the answer's order. At most 3 attempts, 0.5 s apart times the attempt number;
    // logs "fetchPhotos retry N". No page in the answer: no photos, no cursors, at once.
    static void fetchPhotos(int retry, const std::optional<QString> &before, const std::optional<QString> &after,
                            const QString &listId, const QVariantMap &filters, PageCompletion completion);
    // Photos for the auto-changing wallpaper: typed "random", with `wpUrl` set. `screens` holds
    // "x,y,width,height" per screen. At most 4 attempts, 3 s apart times the attempt number; logs
    // "fetchRandomPhotos retry N".
    static void fetchRandomPhotos(int retry, const std::optional<QStringList> &latestIds, qint64 count,
                                  const QStringList &screens, PhotosCompletion completion);
    // The photo lists as unmanaged records in the answer's order. At most 3 attempts, 0.5 s apart
    // times the attempt number; with `noRetry` the first failure ends it.
    static ServiceCall fetchLists(int retry, bool noRetry, ListsCompletion completion);

    using ReactionCompletion = std::function<void(const std::optional<Reaction> &)>;
    // Posts a reaction about a photo, with one text per screen for a ReactionType::Pick that
    // wants a picture prepared for those screens. The photo's id is taken now and sent by every
    // attempt (the record may be gone by a retry); a photo without an id sends nothing and gets
    // none. A failed attempt is tried again after `attempt` x 0.5 s, three attempts in all; an
    // answer without a reaction ends at once. The completion runs once, on the GUI thread.
    static ServiceCall createReaction(int attempt, const PhotoPtr &photo, ReactionType type,
                               const std::optional<QStringList> &screens, ReactionCompletion completion);

signals:
    // The configuration answer was taken (true) or the fetch failed and changed nothing (false).
    void endpointFetched(bool accepted);

private:
    void adopt(std::unique_ptr<GraphQLClient> client);
    void handleEndpointReply(QNetworkReply *reply);

    QList<GraphQLClient *> m_clients;
    QNetworkAccessManager *m_http;
    ServiceCookieJar *m_cookies; // owned by m_http
};
