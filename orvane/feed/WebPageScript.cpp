/*
 * Builds the token script: forPage checks the page type, the token and the address, then joins the
 * page's origin and the token, each escaped by quoted, into one guarded statement.
 */
#include "WebPageScript.h"

#include "ServiceAddress.h"

namespace WebPageScript {

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Each character is copied or replaced by its escape, so a token such as t'x becomes t\'x
        // inside the literal.
        switch (c.unicode()) {
        case u'\'':
            out += QStringLiteral("\\'");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case 0x2028:
            out += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            out += QStringLiteral("\\u2029");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host());
    origin.setPort(url.port() == defaultPort ? -1 : url.port());
    return origin.toString(QUrl::FullyEncoded);
}

std::optional<QString> forPage(const QString &type, const QUrl &page, const QString &token)
{
    if (type != QLatin1String("webapp") || token.isEmpty() || !ServiceAddress::isServiceUrl(page))
        return std::nullopt;
    return QStringLiteral("if (location.origin === '") + quoted(originOf(page)) + QStringLiteral("') window.userToken='")
           + quoted(token) + QStringLiteral("';");
}

} // namespace WebPageScript
