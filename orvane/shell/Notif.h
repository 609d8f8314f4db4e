#pragma once

#include "Aps.h"

#include <QMetaType>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One in-app notification parsed from a push payload: the banner's texts, its action (a title or
// a symbol, chosen by the push category) and the parsed "aps" and raw "data" for the action.
// Parsing never fails: a payload of any shape gives a notification.
struct Notif
{
    Q_GADGET
    QML_VALUE_TYPE(notif)
    // For the banner: null strings where the notification has no such text.
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitleText CONSTANT)
    Q_PROPERTY(QString content READ contentText CONSTANT)
    Q_PROPERTY(QString actionTitle READ actionTitleText CONSTANT)
    Q_PROPERTY(QString actionImage READ actionImageText CONSTANT)
    Q_PROPERTY(QString launchImage READ launchImageText CONSTANT)

public:
    static constexpr char updateAvailableCategory[] = "UPATE_AVAILABLE";
    static constexpr char linkCategory[] = "LINK";
    static constexpr char linkActionImage[] = "arrowshape.turn.up.forward.fill";

    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QString> content;
    std::optional<QString> actionTitle;
    std::optional<QString> actionImage; // a symbol name
    std::optional<QString> launchImage; // a symbol name
    std::optional<Aps> aps;
    std::optional<QVariantMap> data;

    // Texts are localized with `localized` at this moment; the record does not change afterwards.
    static Notif fromPayload(const QVariantMap &payload, const Aps::TextLookup &localized);

    // The push category, none when the payload had no "aps" dictionary or no "category" text.
    std::optional<QString> category() const { return aps ? aps->category : std::nullopt; }

    QString titleText() const { return title.value_or(QString()); }
    QString subtitleText() const { return subtitle.value_or(QString()); }
    QString contentText() const { return content.value_or(QString()); }
    QString actionTitleText() const { return actionTitle.value_or(QString()); }
    QString actionImageText() const { return actionImage.value_or(QString()); }
    QString launchImageText() const { return launchImage.value_or(QString()); }
};

Q_DECLARE_METATYPE(Notif)
