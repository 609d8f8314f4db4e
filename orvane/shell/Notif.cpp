/*
 * The "aps" and "data" members are read as dictionaries. The banner texts come from the alert when
 * there is one, and the action is chosen by the category.
 */
#include "Notif.h"

#include "PayloadMember.h"

Notif Notif::fromPayload(const QVariantMap &payload, const Aps::TextLookup &localized)
{
    Notif n;
    if (const auto aps = PayloadMember::dictionary(payload, QStringLiteral("aps")))
        n.aps = Aps::fromDictionary(*aps, localized);
    n.data = PayloadMember::dictionary(payload, QStringLiteral("data"));
    if (n.aps && n.aps->alert) {
        const Aps::Alert &alert = *n.aps->alert;
        n.title = alert.title;
        n.subtitle = alert.subtitle;
        n.content = alert.body;
        n.launchImage = alert.launchImage;
    }
    // Categories compare exactly: any other spelling only offers "OK".
    const auto category = n.category();
    // A missing category (no aps) compares unequal to both constants, so it also gets "OK".
    if (category == QLatin1String(updateAvailableCategory))
        n.actionTitle = localized(QStringLiteral("Update"));
    else if (category == QLatin1String(linkCategory))
        n.actionImage = QString::fromLatin1(linkActionImage);
    else
        n.actionTitle = localized(QStringLiteral("OK"));
    return n;
}
