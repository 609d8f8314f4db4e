// Network: device check-in and update, and the session cookie that carries the device token.

#include "Network.h"

#include "CheckinDeviceMutation.h"
#include "Env.h"
#include "Logging.h"
#include "Preference.h"
#include "Preferences.h"
#include "ServiceAddress.h"
#include "ServiceCookieJar.h"
#include "UpdateDeviceMutation.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace {

// Attempts are numbered from 0, so the last retry of 2 means three attempts. The pause after a
// failed attempt is its number × 500 ms: 0 ms after attempt 0, then 500 ms after attempt 1.
constexpr int checkinLastRetry = 2;
constexpr qint64 checkinPauseMs = 500;

// A null text becomes an invalid QVariant, so the entry holds no value; an empty but non-null text
// is kept as an empty string.
QVariant textOrNone(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QString systemLanguageCode()
{
    const QLocale::Language language = QLocale::system().language();
    // C and AnyLanguage name no real language, so they fall back to "en".
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("en");
    // A language without a code also falls back to "en".
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

// Bytes a cookie name or value cannot hold without changing the header it goes into.
bool isCookieSafe(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // This rejects space and control characters (≤ 0x20), DEL and all non-ASCII (≥ 0x7f), as
        // well as quote, comma, semicolon and backslash. "a b" fails, while an empty text passes
        // because the loop never runs.
        if (u <= 0x20 || u >= 0x7f || u == u'"' || u == u',' || u == u';' || u == u'\\')
            return false;
    }
    return true;
}

} // namespace

// Env and Preferences are read on each call, so each check-in attempt carries the current
// settings.
QVariantMap Network::checkinDictionary()
{
    const Env *env = Env::shared();
    Preferences *prefs = Preferences::shared();
    return {
        {QStringLiteral("uid"), textOrNone(prefs->deviceId())},
        {QStringLiteral("appVer"), env->appVersion},
        {QStringLiteral("appBuild"), env->appBuildNumber},
        {QStringLiteral("deviceModel"), env->deviceModel},
        {QStringLiteral("osName"), env->osName},
        {QStringLiteral("osVer"), env->osVer},
        {QStringLiteral("lang"), systemLanguageCode()},
        {QStringLiteral("prefLang"), prefs->currentLanguage()},
        {QStringLiteral("screens"), env->screens},
        {QStringLiteral("distr"), QVariant::fromValue<qint64>(env->distr)},
        {QStringLiteral("apnsToken"), textOrNone(prefs->apnsToken())},
        {QStringLiteral("preferences"), Preference(*prefs).toDictionary()},
    };
}

namespace {

void checkin(int retry, ServiceCall call, Network::DeviceCompletion completion)
{
    // The mutation is rebuilt on every attempt, so a retry sends the settings as they are by then.
    const auto mutation = Network::makeDeviceMutation<CheckinDeviceMutation>(Network::checkinDictionary());
    Network::send(
        mutation,
        [retry, call, completion = std::move(completion)](const GraphQLResult<CheckinDeviceMutation::Data> &result) {
            // Data without a checkinDevice member ends at once with none; only a result without
            // data is retried.
            if (result.hasData()) {
                const auto device = result.data->checkinDevice();
                completion(device ? std::optional<Device>(Device(device->resultMap())) : std::nullopt);
                return;
            }
            // The cancel check comes before the retry, so a cancelled call neither logs nor
            // retries.
            if (result.cancelled) {
                completion(std::nullopt);
                return;
            }
            qCDebug(lcNet).noquote() << QStringLiteral("retry: %1").arg(retry);
            if (retry >= checkinLastRetry) {
                completion(std::nullopt);
                return;
            }
            // The same call object is captured into each later attempt, which is passed to send
            // with it again.
            call.retryAfter(retry * checkinPauseMs,
                               [retry, call, completion] { checkin(retry + 1, call, completion); });
        },
        call);
}

} // namespace

ServiceCall Network::checkinDevice(int retry, DeviceCompletion completion)
{
    // The returned call is the one passed to the first attempt and, through the captures, to every
    // retry.
    ServiceCall call;
    checkin(retry, call, std::move(completion));
    return call;
}

namespace {

void updateDevice(const QVariantMap &device, Network::DeviceCompletion completion)
{
    const auto mutation = Network::makeDeviceMutation<UpdateDeviceMutation>(device);
    Network::send(mutation, [completion = std::move(completion)](const GraphQLResult<UpdateDeviceMutation::Data> &result) {
        // There is no retry here: a failure, missing data or a missing updateDevice member all
        // complete with none.
        const auto device = result.hasData() ? result.data->updateDevice() : std::nullopt;
        completion(device ? std::optional<Device>(Device(device->resultMap())) : std::nullopt);
    });
}

} // namespace

// Only two entries are passed, so only uid and the token are taken; uid holds no value when no
// device id is stored.
void Network::updateDeviceToken(const QString &token, DeviceCompletion completion)
{
    updateDevice({{QStringLiteral("uid"), textOrNone(Preferences::shared()->deviceId())},
                  {QStringLiteral("apnsToken"), token}},
                 std::move(completion));
}

void Network::uploadPreferences(const QVariantMap &preferences, DeviceCompletion completion)
{
    updateDevice({{QStringLiteral("uid"), textOrNone(Preferences::shared()->deviceId())},
                  {QStringLiteral("preferences"), preferences}},
                 std::move(completion));
}

void Network::setSessionCookie(const QString &domain, const QString &path, const QString &name,
                               const QString &value)
{
    // Name and domain must not be empty. Value and path may be empty, because isCookieSafe accepts
    // empty text.
    if (name.isEmpty() || domain.isEmpty() || !isCookieSafe(name) || !isCookieSafe(value)
        || !isCookieSafe(domain) || !isCookieSafe(path)) {
        qCInfo(lcNet).noquote() << "not setting the cookie" << name << "(not a valid cookie)";
        return;
    }
    // The domain must match a listed host as a whole, ignoring case.
    if (!ServiceAddress::cookieHosts().contains(domain, Qt::CaseInsensitive)) {
        qCInfo(lcNet).noquote() << "not setting the cookie" << name << "for" << domain << "(not a host of the service)";
        return;
    }
    // All four texts passed isCookieSafe and so are plain ASCII; their UTF-8 bytes equal their
    // characters.
    QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
    cookie.setDomain(domain);
    cookie.setPath(path);
    // Secure follows whether the service is reached over https.
    cookie.setSecure(ServiceAddress::isSecure());
    // The static method reaches the jar of the shared instance.
    shared()->m_cookies->setServiceCookie(cookie);
}
