/*
 * Sets and reads xfdesktop's per-workspace picture for one monitor through blocking xfconf calls
 * on the session bus. apply reads the monitor's existing last-image properties and fills in
 * workspaces up to the largest of 1, xfwm4's count and one past the highest already written. It
 * then writes the file to each of them. readBack returns the picture of the lowest-numbered
 * workspace. A refused call is described through an optional error text.
 */
#include "XfceDesktopPicture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Each call blocks the calling thread for up to 15 s.
constexpr int callTimeoutMs = 15000;
// xfwm4 keeps at most this many workspaces; a larger count is not one to trust.
constexpr int maxWorkspaces = 32;

QDBusMessage call(const char *method, const QVariantList &args, QString *error)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(XfceDesktopPicture::service),
                                                    QString::fromLatin1(XfceDesktopPicture::path),
                                                    QString::fromLatin1(XfceDesktopPicture::interface),
                                                    QString::fromLatin1(method));
    m.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, callTimeoutMs);
    // Only a refusal sets the text, and only when a pointer is given; callers check the reply's
    // type themselves.
    if (reply.type() != QDBusMessage::ReplyMessage && error)
        *error = QStringLiteral("xfconf refused %1: %2").arg(QString::fromLatin1(method), reply.errorMessage());
    return reply;
}

// The monitor's "last-image" properties by workspace number.
std::optional<QMap<int, QString>> workspaceImages(const ScreenInfo &screen, QString *error)
{
    const QString channel = QString::fromLatin1(XfceDesktopPicture::channel);
    const QDBusMessage reply = call("GetAllProperties", {channel, QStringLiteral("/backdrop")}, error);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    QMap<QString, QVariant> all;
    const QVariant arg = reply.arguments().value(0);
    // The a{sv} map may arrive still marshalled as a QDBusArgument, which must be streamed out;
    // otherwise it is read as a plain map.
    if (arg.canConvert<QDBusArgument>())
        arg.value<QDBusArgument>() >> all;
    else
        all = arg.toMap();
    // The id is escaped so that it matches literally: for id "HDMI-1" the key
    // "/backdrop/screen0/monitorHDMI-1/workspace3/last-image" maps to 3.
    const QRegularExpression key(QStringLiteral("^/backdrop/screen0/monitor%1/workspace([0-9]+)/last-image$")
                                     .arg(QRegularExpression::escape(screen.id)));
    QMap<int, QString> out;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto m = key.match(it.key());
        if (m.hasMatch()) {
            const QVariant v = it.value();
            out.insert(m.captured(1).toInt(), v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant().toString()
                                                                          : v.toString());
        }
    }
    return out;
}

// How many workspaces the window manager (xfwm4) keeps, when its settings say.
int workspaceCount()
{
    const QDBusMessage reply =
        call("GetProperty", {QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count")}, nullptr);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return 0;
    QVariant v = reply.arguments().value(0);
    if (v.canConvert<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    // A missing or unreadable count reads as 0, and a count of 100 reads as 32.
    return std::clamp(v.toInt(), 0, maxWorkspaces);
}

QString imageProperty(const ScreenInfo &screen, int workspace)
{
    return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image").arg(screen.id).arg(workspace);
}

} // namespace

Result<void> XfceDesktopPicture::apply(const ScreenInfo &screen, const QString &file)
{
    QString error;
    auto images = workspaceImages(screen, &error);
    if (!images)
        return Failure{error};
    // Workspaces that have no picture yet (xfdesktop writes them lazily, and the gaps between the
    // ones it wrote) would otherwise keep showing xfdesktop's default once the user goes there.
    const int afterLast = images->isEmpty() ? 0 : std::min(images->lastKey() + 1, maxWorkspaces);
    // Even when nothing is known, with an empty map and a count of 0, workspace 0 is written.
    const int count = std::max({1, workspaceCount(), afterLast});
    for (int w = 0; w < count; ++w) {
        if (!images->contains(w))
            images->insert(w, QString());
    }
    const QString channel = QString::fromLatin1(XfceDesktopPicture::channel);
    for (auto it = images->cbegin(); it != images->cend(); ++it) {
        const QString property = imageProperty(screen, it.key());
        // The same value again would not make xfdesktop load the rewritten file.
        if (it.value() == file
            && call("SetProperty", {channel, property, QVariant::fromValue(QDBusVariant(QString()))}, &error).type()
                != QDBusMessage::ReplyMessage)
            return Failure{error};
        // Any failure ends the loop, and the workspaces already written keep the new file.
        if (call("SetProperty", {channel, property, QVariant::fromValue(QDBusVariant(file))}, &error).type()
            != QDBusMessage::ReplyMessage)
            return Failure{error};
    }
    return {};
}

std::optional<QString> XfceDesktopPicture::readBack(const ScreenInfo &screen)
{
    const auto images = workspaceImages(screen, nullptr);
    // The map is ordered, so first() is the lowest workspace. The check against empty keeps
    // first() from an empty map, and an empty path counts as none.
    if (!images || images->isEmpty() || images->first().isEmpty())
        return std::nullopt;
    return images->first();
}
