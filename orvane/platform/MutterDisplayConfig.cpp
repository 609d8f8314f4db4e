#include "MutterDisplayConfig.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QHash>

namespace MutterDisplayConfig {
namespace {

constexpr int callTimeoutMs = 2000;
constexpr char monitorsSignature[] = "a((ssss)a(siiddada{sv})a{sv})";
constexpr char logicalSignature[] = "a(iiduba(ssss)a{sv})";

// The current mode's size of every monitor, by connector.
QHash<QString, QSize> currentModes(const QDBusArgument &arg)
{
    QHash<QString, QSize> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        arg.beginStructure();
        QString connector, vendor, product, serial;
        arg.beginStructure();
        arg >> connector >> vendor >> product >> serial;
        arg.endStructure();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString id;
            int width = 0, height = 0;
            double refresh = 0, preferredScale = 0;
            QList<double> scales;
            QVariantMap properties;
            arg.beginStructure();
            arg >> id >> width >> height >> refresh >> preferredScale >> scales >> properties;
            arg.endStructure();
            if (properties.value(QStringLiteral("is-current")).toBool())
                out.insert(connector, QSize(width, height));
        }
        arg.endArray();
        QVariantMap properties;
        arg >> properties;
        arg.endStructure();
    }
    arg.endArray();
    return out;
}

bool isTurned(uint transform) // 90 or 270 degrees, flipped or not
{
    return transform % 2 == 1;
}

} // namespace

Result<MonitorLayout> parse(const QDBusMessage &reply)
{
    const QList<QVariant> args = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || args.size() != 4 || !args.at(1).canConvert<QDBusArgument>()
        || !args.at(2).canConvert<QDBusArgument>()
        || args.at(1).value<QDBusArgument>().currentSignature() != QLatin1String(monitorsSignature)
        || args.at(2).value<QDBusArgument>().currentSignature() != QLatin1String(logicalSignature)) {
        return Failure{reply.type() == QDBusMessage::ErrorMessage
                           ? QStringLiteral("Mutter's display configuration is not available: %1").arg(reply.errorMessage())
                           : QStringLiteral("Mutter's display configuration has an unknown shape (%1)").arg(reply.signature())};
    }
    const QHash<QString, QSize> modes = currentModes(args.at(1).value<QDBusArgument>());

    MonitorLayout layout;
    QVariantMap properties;
    if (args.at(3).canConvert<QDBusArgument>())
        args.at(3).value<QDBusArgument>() >> properties;
    // Without the property the layout mode cannot change and is "logical" (1); 2 is "physical".
    layout.units = properties.value(QStringLiteral("layout-mode"), 1u).toUInt() == 2u ? MonitorLayout::Units::Pixels
                                                                                      : MonitorLayout::Units::Points;

    const QDBusArgument logical = args.at(2).value<QDBusArgument>();
    logical.beginArray();
    while (!logical.atEnd()) {
        int x = 0, y = 0;
        double scale = 1;
        uint transform = 0;
        bool primary = false;
        logical.beginStructure();
        logical >> x >> y >> scale >> transform >> primary;
        QStringList connectors;
        logical.beginArray();
        while (!logical.atEnd()) {
            QString connector, vendor, product, serial;
            logical.beginStructure();
            logical >> connector >> vendor >> product >> serial;
            logical.endStructure();
            connectors << connector;
        }
        logical.endArray();
        QVariantMap logicalProperties;
        logical >> logicalProperties;
        logical.endStructure();

        for (const QString &connector : connectors) {
            QSize pixels = modes.value(connector);
            if (pixels.isEmpty() || scale <= 0)
                continue; // a monitor that is off
            if (isTurned(transform))
                pixels.transpose();
            MonitorLayout::Monitor m;
            m.name = connector;
            m.scale = scale;
            m.pixelSize = pixels;
            m.rect = layout.units == MonitorLayout::Units::Pixels
                ? QRect(QPoint(x, y), pixels)
                : QRect(x, y, qRound(pixels.width() / scale), qRound(pixels.height() / scale));
            layout.monitors << m;
        }
    }
    logical.endArray();
    return layout;
}

Result<MonitorLayout> currentLayout(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QString::fromLatin1(service)).value())
        return Failure{};
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface),
                                                       QStringLiteral("GetCurrentState"));
    return parse(bus.call(call, QDBus::Block, callTimeoutMs));
}

} // namespace MutterDisplayConfig
