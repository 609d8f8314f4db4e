#include "WebPageScript.h"

#include "ServiceAddress.h"

namespace WebPageScript {

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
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

std::optional<QString> forPage(const QString &type, const QUrl &page, const QString &token)
{
    if (type != QLatin1String("webapp") || token.isEmpty() || !ServiceAddress::isServiceUrl(page))
        return std::nullopt;
    return QStringLiteral("window.userToken='") + quoted(token) + QStringLiteral("';");
}

} // namespace WebPageScript
