/*
 * Reads the JSON payloads of sway's replies and events. It picks a connector name for a screen
 * from a GET_OUTPUTS array, turns a RUN_COMMAND result array into success or sway's error, and
 * recognises focus changes in workspace events. Malformed JSON reads as an empty array or object,
 * so outputFor and commandResult fail and isFocusChange returns false.
 */
#include "SwayReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace SwayReply {

namespace {

// The name goes into a sway command and into a file name.
Result<QString> connectorName(const QString &name)
{
    // Only letters, digits and _ . : - are allowed, so no space, quote or comma can reach the
    // command or a path; an empty name fails too.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.:-]+$"));
    if (!plainName.match(name).hasMatch())
        return Failure{QStringLiteral("sway output name %1 is not a connector name").arg(name)};
    return name;
}

} // namespace

Result<QString> outputFor(const QByteArray &outputs, const QString &screenId, const QPoint &position)
{
    QString byPosition;
    // An exact name match returns at once, even after a positional match. Otherwise the last
    // active output whose rect corner equals the position is kept.
    for (const QJsonValue &v : QJsonDocument::fromJson(outputs).array()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(u"name").toString();
        if (name == screenId)
            return connectorName(name);
        const QJsonObject rect = o.value(u"rect").toObject();
        // An output without an "active" key counts as active.
        if (o.value(u"active").toBool(true) && rect.value(u"x").toInt() == position.x()
            && rect.value(u"y").toInt() == position.y())
            byPosition = name;
    }
    if (byPosition.isEmpty())
        return Failure{QStringLiteral("sway has no output for screen %1").arg(screenId)};
    return connectorName(byPosition);
}

Result<void> commandResult(const QByteArray &reply)
{
    const QJsonArray results = QJsonDocument::fromJson(reply).array();
    // An empty array, or JSON that is not an array, counts as failure rather than success.
    if (results.isEmpty())
        return Failure{QStringLiteral("sway sent no result")};
    for (const QJsonValue &r : results) {
        // The first entry without "success": true decides the message; a missing "success" key
        // counts as failure.
        if (!r.toObject().value(u"success").toBool())
            return Failure{QStringLiteral("sway refused the picture: %1").arg(r.toObject().value(u"error").toString())};
    }
    return {};
}

bool isFocusChange(const QByteArray &workspaceEvent)
{
    return QJsonDocument::fromJson(workspaceEvent).object().value(u"change").toString() == u"focus";
}

} // namespace SwayReply
