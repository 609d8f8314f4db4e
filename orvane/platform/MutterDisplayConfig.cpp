/*
 * Asks Mutter's display configuration for its current state over D-Bus, checks that the reply has
 * four arguments of exactly the expected signatures, and reads monitors, logical monitors and
 * properties into a MutterDisplayState, whose layout() yields the MonitorLayout. currentLayout
 * blocks for the answer. stateCall and parse can also be used apart, so a caller may send the call
 * asynchronously and parse the reply when it arrives.
 */
#include "MutterDisplayConfig.h"

#include "MutterDisplayState.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>

namespace MutterDisplayConfig {
namespace {

// Bounds each blocking call, so an owner that does not answer holds the caller for at most two
// seconds.
constexpr int callTimeoutMs = 2000;
// The exact signatures parse() demands; the readers below walk these shapes field by field, so
// changing one needs a matching change in the other.
constexpr char monitorsSignature[] = "a((ssss)a(siiddada{sv})a{sv})";
constexpr char logicalSignature[] = "a(iiduba(ssss)a{sv})";
constexpr char propertiesSignature[] = "a{sv}";

// Keeps each monitor's connector and each mode's width, height and whether its properties mark it
// current; vendor, product, serial, refresh, scales and the monitor's own properties are read only
// to move past them.
QList<MutterDisplayState::Monitor> readMonitors(const QDBusArgument &arg)
{
    QList<MutterDisplayState::Monitor> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        MutterDisplayState::Monitor monitor;
        arg.beginStructure();
        QString vendor, product, serial;
        arg.beginStructure();
        arg >> monitor.connector >> vendor >> product >> serial;
        arg.endStructure();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString id;
            MutterDisplayState::Mode mode;
            double refresh = 0, preferredScale = 0;
            QList<double> scales;
            QVariantMap properties;
            arg.beginStructure();
            // Every field is extracted in signature order even when unused, since skipping one
            // would make the following reads land on the wrong fields.
            arg >> id >> mode.width >> mode.height >> refresh >> preferredScale >> scales >> properties;
            arg.endStructure();
            mode.current = properties.value(QStringLiteral("is-current")).toBool();
            monitor.modes << mode;
        }
        arg.endArray();
        QVariantMap properties;
        arg >> properties;
        arg.endStructure();
        out << monitor;
    }
    arg.endArray();
    return out;
}

// Keeps each logical monitor's position, scale, transform and the connectors it shows; the primary
// flag, the other identifiers and the properties are read only to move past them.
QList<MutterDisplayState::LogicalMonitor> readLogicalMonitors(const QDBusArgument &arg)
{
    QList<MutterDisplayState::LogicalMonitor> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        MutterDisplayState::LogicalMonitor logical;
        bool primary = false;
        arg.beginStructure();
        arg >> logical.x >> logical.y >> logical.scale >> logical.transform >> primary;
        arg.beginArray();
        while (!arg.atEnd()) {
            QString connector, vendor, product, serial;
            arg.beginStructure();
            arg >> connector >> vendor >> product >> serial;
            arg.endStructure();
            logical.connectors << connector;
        }
        arg.endArray();
        QVariantMap properties;
        arg >> properties;
        arg.endStructure();
        out << logical;
    }
    arg.endArray();
    return out;
}

} // namespace

Result<MonitorLayout> parse(const QDBusMessage &reply)
{
    const QList<QVariant> args = reply.arguments();
    // All shape checks happen before any reading, so the readers never meet a signature they do
    // not expect; argument 0 is not used.
    if (reply.type() != QDBusMessage::ReplyMessage || args.size() != 4 || !args.at(1).canConvert<QDBusArgument>()
        || !args.at(2).canConvert<QDBusArgument>()
        || args.at(1).value<QDBusArgument>().currentSignature() != QLatin1String(monitorsSignature)
        || args.at(2).value<QDBusArgument>().currentSignature() != QLatin1String(logicalSignature)
        || !args.at(3).canConvert<QDBusArgument>()
        || args.at(3).value<QDBusArgument>().currentSignature() != QLatin1String(propertiesSignature)) {
        // An error reply reports the bus's message; any other mismatch reports the reply's
        // signature.
        return Failure{reply.type() == QDBusMessage::ErrorMessage
                           ? QStringLiteral("Mutter's display configuration is not available: %1").arg(reply.errorMessage())
                           : QStringLiteral("Mutter's display configuration has an unknown shape (%1)").arg(reply.signature())};
    }
    MutterDisplayState state;
    state.monitors = readMonitors(args.at(1).value<QDBusArgument>());
    state.logicalMonitors = readLogicalMonitors(args.at(2).value<QDBusArgument>());
    QVariantMap properties;
    args.at(3).value<QDBusArgument>() >> properties;
    // Left unset when absent, which MutterDisplayState::layout() treats as the logical layout
    // mode.
    if (properties.contains(QStringLiteral("layout-mode")))
        state.layoutMode = properties.value(QStringLiteral("layout-mode")).toUInt();
    return state.layout();
}

QDBusMessage stateCall(const QString &destination)
{
    QDBusMessage call = QDBusMessage::createMethodCall(destination, QString::fromLatin1(path), QString::fromLatin1(interface),
                                                       QStringLiteral("GetCurrentState"));
    return call;
}

Result<MonitorLayout> currentLayout(const QDBusConnection &bus, const QString &destination)
{
    // Blocks the calling thread until the reply or the timeout; a timeout comes back as an error
    // message, hence a Failure with a reason.
    return parse(bus.call(stateCall(destination), QDBus::Block, callTimeoutMs));
}

Result<MonitorLayout> currentLayout(const QDBusConnection &bus)
{
    // No connection, no bus daemon interface or no owner of Mutter's name all fail with an empty
    // reason, which callers take as no Mutter rather than a fault.
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QString::fromLatin1(service)).value())
        return Failure{};
    return currentLayout(bus, QString::fromLatin1(service));
}

} // namespace MutterDisplayConfig
