/*
 * Serves a test-defined set of screens as GNOME's display configuration on the session bus. A test
 * builds a Service from a list of Screen values. The Service starts a thread and builds a
 * FakeDBusService on it, and each call to that service is answered by reply(), which turns the
 * Screens into Monitor and Logical structures. The streaming operators give those structures their
 * D-Bus signatures. change() swaps the Screens under the same mutex the reply reads them with,
 * then emits MonitorsChanged from the service's own connection.
 */
#pragma once

#include "FakeDBusService.h"
#include "MutterDisplayConfig.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

// GNOME's org.gnome.Mutter.DisplayConfig as a test sets it up: the monitors with their current
// mode, the logical monitors with position, scale and turn, and the layout mode. It answers
// GetCurrentState from a thread of its own, so that the GUI thread may block on the call.
namespace FakeMutter {

struct Spec
{
    // Vendor, product and serial have defaults, so a test only names the connector and screens
    // differ by connector alone.
    QString connector, vendor = QStringLiteral("ACME"), product = QStringLiteral("Screen"), serial = QStringLiteral("1");
};
struct Mode
{
    QString id;
    int width = 0, height = 0;
    double refresh = 60, preferredScale = 1;
    QList<double> scales{1, 2};
    QVariantMap properties;
};
struct Monitor
{
    Spec spec;
    QList<Mode> modes;
    QVariantMap properties;
};
struct Logical
{
    int x = 0, y = 0;
    double scale = 1;
    uint transform = 0;
    bool primary = false;
    QList<Spec> monitors;
    QVariantMap properties;
};

} // namespace FakeMutter

// The metatypes let QVariant::fromValue carry these structures into a D-Bus reply; they still need
// registering with qDBusRegisterMetaType before marshalling.
Q_DECLARE_METATYPE(FakeMutter::Spec)
Q_DECLARE_METATYPE(FakeMutter::Mode)
Q_DECLARE_METATYPE(FakeMutter::Monitor)
Q_DECLARE_METATYPE(FakeMutter::Logical)

inline QDBusArgument &operator<<(QDBusArgument &a, const FakeMutter::Spec &s)
{
    // The order of the streamed fields fixes the struct's D-Bus signature, and each >> must read
    // in the same order as its <<. Reordering a field changes what the code under test parses.
    a.beginStructure();
    a << s.connector << s.vendor << s.product << s.serial;
    a.endStructure();
    return a;
}
inline const QDBusArgument &operator>>(const QDBusArgument &a, FakeMutter::Spec &s)
{
    a.beginStructure();
    a >> s.connector >> s.vendor >> s.product >> s.serial;
    a.endStructure();
    return a;
}
inline QDBusArgument &operator<<(QDBusArgument &a, const FakeMutter::Mode &m)
{
    a.beginStructure();
    a << m.id << m.width << m.height << m.refresh << m.preferredScale << m.scales << m.properties;
    a.endStructure();
    return a;
}
inline const QDBusArgument &operator>>(const QDBusArgument &a, FakeMutter::Mode &m)
{
    a.beginStructure();
    a >> m.id >> m.width >> m.height >> m.refresh >> m.preferredScale >> m.scales >> m.properties;
    a.endStructure();
    return a;
}
inline QDBusArgument &operator<<(QDBusArgument &a, const FakeMutter::Monitor &m)
{
    a.beginStructure();
    a << m.spec << m.modes << m.properties;
    a.endStructure();
    return a;
}
inline const QDBusArgument &operator>>(const QDBusArgument &a, FakeMutter::Monitor &m)
{
    a.beginStructure();
    a >> m.spec >> m.modes >> m.properties;
    a.endStructure();
    return a;
}
inline QDBusArgument &operator<<(QDBusArgument &a, const FakeMutter::Logical &l)
{
    a.beginStructure();
    a << l.x << l.y << l.scale << l.transform << l.primary << l.monitors << l.properties;
    a.endStructure();
    return a;
}
inline const QDBusArgument &operator>>(const QDBusArgument &a, FakeMutter::Logical &l)
{
    a.beginStructure();
    a >> l.x >> l.y >> l.scale >> l.transform >> l.primary >> l.monitors >> l.properties;
    a.endStructure();
    return a;
}

namespace FakeMutter {

// One monitor showing `pixels`, placed at (x, y) with `scale` and `transform`; a monitor with
// no current mode (switched off) when `on` is false.
struct Screen
{
    const char *connector;
    QSize pixels;
    QPoint at;
    double scale = 1;
    uint transform = 0;
    bool on = true;
};

// The GetCurrentState reply for those screens; `layoutMode` 0 leaves the property out.
inline QDBusMessage reply(const QDBusMessage &call, const QList<Screen> &screens, uint layoutMode)
{
    // The lambda runs once, at the first call, under C++ thread-safe static initialisation. It
    // registers every element type and list type before any QVariant below is marshalled.
    static const bool registered = [] {
        qDBusRegisterMetaType<Spec>();
        qDBusRegisterMetaType<QList<Spec>>();
        qDBusRegisterMetaType<Mode>();
        qDBusRegisterMetaType<QList<Mode>>();
        qDBusRegisterMetaType<Monitor>();
        qDBusRegisterMetaType<QList<Monitor>>();
        qDBusRegisterMetaType<Logical>();
        qDBusRegisterMetaType<QList<Logical>>();
        return true;
    }();
    Q_UNUSED(registered);
    QList<Monitor> monitors;
    QList<Logical> logical;
    for (const Screen &s : screens) {
        const Spec spec{QString::fromLatin1(s.connector)};
        // The current mode is marked "is-current" only while the screen is on. A switched-off
        // screen still appears among the monitors but has no current mode.
        Mode current;
        current.id = QStringLiteral("current");
        current.width = s.pixels.width();
        current.height = s.pixels.height();
        if (s.on)
            current.properties.insert(QStringLiteral("is-current"), true);
        Mode other = current;
        other.id = QStringLiteral("other"); // a mode the monitor could show but does not
        other.width = 800;
        other.height = 600;
        other.properties.clear();
        // The 800x600 mode is listed before the current one, so a reader that takes the first mode
        // gets the wrong size instead of the one flagged "is-current".
        monitors << Monitor{spec, {other, current}, {}};
        if (s.on)
            logical << Logical{s.at.x(), s.at.y(), s.scale, s.transform, logical.isEmpty(), {spec}, {}};
    }
    QVariantMap properties;
    if (layoutMode)
        properties.insert(QStringLiteral("layout-mode"), QVariant::fromValue(layoutMode));
    return call.createReply(QVariantList{QVariant::fromValue(7u), QVariant::fromValue(monitors),
                                         QVariant::fromValue(logical), QVariant::fromValue(properties)});
}

// The service on the test's session bus, on a thread of its own.
class Service
{
public:
    // The constructor returns only once the service is registered, because the blocking invocation
    // waits for the lambda on m_thread. The bus connection and the reply therefore run on that
    // thread, and the test thread may block on a call.
    Service(QList<Screen> screens, uint layoutMode)
        : m_screens(std::move(screens))
        , m_layoutMode(layoutMode)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_service = std::make_unique<FakeDBusService>(
                    QString::fromLatin1(MutterDisplayConfig::service), QString::fromLatin1(MutterDisplayConfig::path),
                    [this](const QDBusMessage &call) {
                        // The counter goes up before the reply is built, so it counts calls
                        // received. It is atomic because calls() reads it from the test thread.
                        ++m_calls;
                        // The mutex keeps change() from replacing m_screens while a reply is being
                        // built from them.
                        QMutexLocker lock(&m_mutex);
                        return reply(call, m_screens, m_layoutMode);
                    });
            },
            Qt::BlockingQueuedConnection);
    }
    ~Service()
    {
        // The service, and with it its bus connection, is destroyed on the thread it was made on,
        // before that thread is stopped.
        QMetaObject::invokeMethod(&m_context, [this] { m_service.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // How many calls it has answered.
    int calls() const { return m_calls; }

    // New monitors, announced with MonitorsChanged as Mutter does.
    void change(QList<Screen> screens)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_screens = std::move(screens);
        }
        // The signal goes out after the new screens are stored, so a client that asks again on
        // MonitorsChanged gets the new state. Blocking means the signal has been sent when
        // change() returns.
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_service->connection().send(QDBusMessage::createSignal(QString::fromLatin1(MutterDisplayConfig::path),
                                                                        QString::fromLatin1(MutterDisplayConfig::interface),
                                                                        QStringLiteral("MonitorsChanged")));
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    // This carries invocations onto m_thread; it does nothing else.
    QObject m_context;
    QMutex m_mutex;
    QList<Screen> m_screens;
    uint m_layoutMode;
    std::atomic<int> m_calls = 0;
    std::unique_ptr<FakeDBusService> m_service;
};

} // namespace FakeMutter
