#include "AppNotificationCenter.h"
#include "GlobalMenu.h"
#include "LaunchWindow.h"
#include "LogCapture.h"
#include "MainMenu.h"
#include "MenuActions.h"
#include "OversizedBusCall.h"
#include "QtPrinters.h"
#include "RecordingExternalOpener.h"
#include "ServiceAddress.h"
#include "ShellTestScope.h"
#include "StatusNotifierTypes.h"
#include "TestUtil.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QWindow>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The desktop's application-menu registrar, as Plasma's global menu serves it, on a connection of
// its own: it records who registered which window with which menu, and reads that menu back from
// the caller as a menu bar does.
class FakeAppMenuRegistrar : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.AppMenu.Registrar")
public:
    static constexpr char connectionName[] = "fake-appmenu-registrar";

    struct Registration
    {
        quint32 windowId;
        QString menuPath;
        QString sender;
    };

    FakeAppMenuRegistrar()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(connectionName)))
    {
        m_bus.registerObject(QString::fromLatin1(GlobalMenu::registrarPath), this, QDBusConnection::ExportScriptableSlots);
        m_registered = m_bus.registerService(QString::fromLatin1(GlobalMenu::registrarService));
    }
    ~FakeAppMenuRegistrar() override
    {
        m_bus.unregisterService(QString::fromLatin1(GlobalMenu::registrarService));
        m_bus.unregisterObject(QString::fromLatin1(GlobalMenu::registrarPath));
        QDBusConnection::disconnectFromBus(QString::fromLatin1(connectionName));
    }

    bool isRegistered() const { return m_registered; }
    // The windows registered now, in the order they came.
    QList<Registration> windows() const { return m_windows; }
    QList<quint32> unregistered() const { return m_unregistered; }

    // A dbusmenu method of the menu registered for `windowId`.
    QDBusMessage callMenu(quint32 windowId, const QString &method, const QVariantList &arguments)
    {
        for (const Registration &r : std::as_const(m_windows)) {
            if (r.windowId != windowId)
                continue;
            QDBusMessage message = QDBusMessage::createMethodCall(r.sender, r.menuPath, QStringLiteral("com.canonical.dbusmenu"), method);
            message.setArguments(arguments);
            return m_bus.call(message, QDBus::BlockWithGui, 10000);
        }
        return {};
    }

public slots:
    Q_SCRIPTABLE void RegisterWindow(uint windowId, const QDBusObjectPath &menuObjectPath)
    {
        forget(windowId);
        m_windows << Registration{windowId, menuObjectPath.path(), message().service()};
    }
    Q_SCRIPTABLE void UnregisterWindow(uint windowId)
    {
        forget(windowId);
        m_unregistered << windowId;
    }

private:
    void forget(quint32 windowId)
    {
        m_windows.removeIf([windowId](const Registration &r) { return r.windowId == windowId; });
    }

    QDBusConnection m_bus;
    QList<Registration> m_windows;
    QList<quint32> m_unregistered;
    bool m_registered = false;
};

class GlobalMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv(ServiceAddress::environmentVariable, "http://127.0.0.1:9");
        StatusNotifierTypes::registerTypes();
    }
    void TearDown() override { qunsetenv(ServiceAddress::environmentVariable); }
};

DBusMenuLayoutItem layoutOf(const QDBusMessage &reply)
{
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().size() == 2 ? qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1)) : DBusMenuLayoutItem{};
}

// "label" and, where there is one, the shortcut, of each row under `item`.
QStringList rowsOf(const DBusMenuLayoutItem &item)
{
    QStringList rows;
    for (const DBusMenuLayoutItem &row : item.children) {
        QString text = row.properties.value(QStringLiteral("label")).toString();
        const QList<QStringList> shortcut = qdbus_cast<QList<QStringList>>(row.properties.value(QStringLiteral("shortcut")));
        for (const QStringList &chord : shortcut)
            text += u" [" + chord.join(u'+') + u']';
        rows << text;
    }
    return rows;
}

quint32 idOf(QWindow *window)
{
    return quint32(window->winId());
}

QList<quint32> idsOf(const QList<FakeAppMenuRegistrar::Registration> &windows)
{
    QList<quint32> out;
    for (const auto &r : windows)
        out << r.windowId;
    return out;
}

} // namespace

// While the windows have a taskbar entry, each is registered with the desktop's registrar, with
// the main menu served from the caller: "app" holding the four rows, titled in the language
// setting, quit with Ctrl+Q. "Hide Dock Icon" in that menu bar turns the entry off, which takes
// the windows off the registrar.
TEST_F(GlobalMenuTest, TheWindowsCarryTheMainMenuWhileTheyHaveATaskbarEntry)
{
    FakeAppMenuRegistrar registrar;
    ASSERT_TRUE(registrar.isRegistered());
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    scope.prefs->setIsShowIconInDock(true);
    AppDelegate &delegate = scope.launch();
    ASSERT_TRUE(delegate.mainMenu());
    EXPECT_EQ(delegate.mainMenu()->title(), QStringLiteral("Main Menu"));

    const quint32 popover = idOf(delegate.popover());
    const quint32 launchWindow = idOf(delegate.window());
    ASSERT_TRUE(waitUntil([&] { return registrar.windows().size() == 2; }));
    EXPECT_EQ(idsOf(registrar.windows()), (QList<quint32>{popover, launchWindow}));
    for (const auto &r : registrar.windows()) {
        EXPECT_EQ(r.menuPath, QStringLiteral("/MenuBar"));
        EXPECT_TRUE(r.sender.startsWith(u':')) << r.sender.toStdString();
    }

    const DBusMenuLayoutItem root = layoutOf(registrar.callMenu(popover, QStringLiteral("GetLayout"), {0, -1, QStringList()}));
    ASSERT_EQ(root.children.size(), 1);
    const DBusMenuLayoutItem app = root.children.first();
    EXPECT_EQ(app.properties.value(QStringLiteral("label")), QStringLiteral("app"));
    EXPECT_EQ(app.properties.value(QStringLiteral("children-display")), QStringLiteral("submenu"));
    EXPECT_EQ(rowsOf(app), (QStringList{QStringLiteral("Contact Us"), QStringLiteral("Hide Taskbar Entry"),
                                        QStringLiteral("Check for Updates…"), QStringLiteral("Quit Orvane [Control+q]")}));
    // A menu bar asks for one level at a time as well.
    const DBusMenuLayoutItem top = layoutOf(registrar.callMenu(popover, QStringLiteral("GetLayout"), {0, 1, QStringList()}));
    ASSERT_EQ(top.children.size(), 1);
    EXPECT_TRUE(top.children.first().children.isEmpty());
    EXPECT_EQ(rowsOf(layoutOf(registrar.callMenu(popover, QStringLiteral("GetLayout"), {app.id, 1, QStringList()}))), rowsOf(app));

    // "Hide Dock Icon", clicked in the menu bar.
    const DBusMenuLayoutItem hide = app.children.value(1);
    const QDBusMessage clicked = registrar.callMenu(
        popover, QStringLiteral("Event"), {hide.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
    ASSERT_TRUE(waitUntil([&] { return registrar.windows().isEmpty(); }));
    EXPECT_FALSE(scope.prefs->isShowIconInDock());
    EXPECT_EQ(registrar.unregistered(), (QList<quint32>{popover, launchWindow}));

    // On again: the windows carry the menu again.
    scope.prefs->setIsShowIconInDock(true);
    ASSERT_TRUE(waitUntil([&] { return registrar.windows().size() == 2; }));
}

// The rows are titled in the language the user chose, whatever the system's, and do what the tray
// menu's same rows do.
TEST_F(GlobalMenuTest, TheRowsAreTitledInTheLanguageSettingAndDoWhatTheTrayRowsDo)
{
    ShellTestScope scope;
    scope.prefs->setCurrentLanguage(QStringLiteral("de"));
    RecordingExternalOpener links;
    MenuActions actions(&scope.services);
    MainMenu menu(&actions, scope.prefs->currentLanguage());
    const struct
    {
        const char *row, *title;
    } rows[] = {
        {"app", "app"},
        {"contact", "Kontakt"},
        {"hideDock", "Taskleisteneintrag ausblenden"},
        {"checkUpdates", "Nach Updates suchen…"},
        {"quit", "Orvane beenden"},
    };
    for (const auto &r : rows) {
        QAction *row = menu.row(QString::fromLatin1(r.row));
        ASSERT_TRUE(row) << r.row;
        EXPECT_EQ(row->text(), QString::fromUtf8(r.title));
    }
    EXPECT_EQ(menu.row(QStringLiteral("quit"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    menu.row(QStringLiteral("contact"))->trigger();
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/go/contactus"))});
    EXPECT_EQ(scope.analytics.count(QStringLiteral("open_contact_us_from_right_menu")), 1);
    scope.services.take();
    menu.row(QStringLiteral("checkUpdates"))->trigger();
    EXPECT_EQ(scope.services.take(), QStringList{QStringLiteral("checkForUpdates")});

    scope.prefs->setIsShowIconInDock(true);
    int shown = 0;
    AppNotificationCenter::shared()->observe(QString::fromLatin1(NotificationName::PopoverShouldShow), &menu,
                                             [&](const QVariantMap &) { ++shown; });
    menu.row(QStringLiteral("hideDock"))->trigger();
    EXPECT_FALSE(scope.prefs->isShowIconInDock());
    scope.time.scheduler().advance(MenuActions::popoverShouldShowDelayMs);
    EXPECT_EQ(shown, 1) << "the popover comes back";
}

// Where no registrar runs nothing fails and nothing is shown; a registrar that starts later is
// told of the windows then, and a window that goes is taken off it.
TEST_F(GlobalMenuTest, ARegistrarThatStartsLaterIsToldAndAWindowThatGoesIsTakenOff)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    scope.prefs->setIsShowIconInDock(true);
    LogCapture log("orvane.shell");
    AppDelegate &delegate = scope.launch();
    const quint32 popover = idOf(delegate.popover());
    ASSERT_TRUE(waitUntil([] { return !LogCapture::starting(QStringLiteral("no global menu bar took the main menu")).isEmpty(); }));
    for (const QString &line : LogCapture::lines())
        EXPECT_FALSE(line.contains(u"could not") || line.contains(u"given up")) << line.toStdString();

    FakeAppMenuRegistrar registrar;
    ASSERT_TRUE(registrar.isRegistered());
    ASSERT_TRUE(waitUntil([&] { return registrar.windows().size() == 1; }));
    EXPECT_EQ(registrar.windows().first().windowId, popover);
    EXPECT_EQ(layoutOf(registrar.callMenu(popover, QStringLiteral("GetLayout"), {0, -1, QStringList()})).children.size(), 1);

    // A window of its own that goes.
    MenuActions actions(&scope.services);
    MainMenu menu(&actions, QStringLiteral("en"));
    GlobalMenu global(&menu);
    auto window = std::make_unique<QWindow>();
    const quint32 id = idOf(window.get());
    global.setWindows({window.get()});
    ASSERT_TRUE(waitUntil([&] { return registrar.windows().size() == 2; }));
    window.reset();
    ASSERT_TRUE(waitUntil([&] { return registrar.unregistered() == QList<quint32>{id}; }));
    EXPECT_EQ(idsOf(registrar.windows()), QList<quint32>{popover});
}

// Any peer can call the menu: a call over the connection's bound closes the connection, and the
// menu is served again on a new one and the windows registered again from there. The log says so
// of the main menu, not of the tray.
TEST_F(GlobalMenuTest, AnOversizedCallPutsTheMenuOnANewConnection)
{
    FakeAppMenuRegistrar registrar;
    ShellTestScope scope;
    LogCapture log("orvane.shell");
    MenuActions actions(&scope.services);
    MainMenu menu(&actions, QStringLiteral("en"));
    GlobalMenu global(&menu);
    QWindow window;
    global.setWindows({&window});
    ASSERT_TRUE(waitUntil([&] { return registrar.windows().size() == 1; }));
    const QString first = registrar.windows().first().sender;

    OversizedBusCall peer;
    ASSERT_TRUE(peer.isConnected());
    QByteArray head(8, '\0');
    qToLittleEndian<qint32>(-1, head.data() + 4); // GetLayout(0, -1, names)
    const std::optional<QString> answer = peer.call(first, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                                    QStringLiteral("GetLayout"), "iias", head, 100'000, 30'000);
    EXPECT_TRUE(answer && !answer->isEmpty()) << "an error, not an answer";
    ASSERT_TRUE(waitUntil([&] {
        scope.time.scheduler().advance(1);
        return registrar.windows().size() == 1 && registrar.windows().first().sender != first;
    }));
    const DBusMenuLayoutItem root = layoutOf(registrar.callMenu(idOf(&window), QStringLiteral("GetLayout"), {0, -1, QStringList()}));
    EXPECT_EQ(rowsOf(root.children.value(0)).size(), 4);
    EXPECT_EQ(LogCapture::starting(QStringLiteral("the bus connection of the main menu was closed")).size(), 1)
        << LogCapture::lines().join(u'\n').toStdString();
    for (const QString &line : LogCapture::lines())
        EXPECT_FALSE(line.contains(u"tray")) << line.toStdString();
}

#include "tst_GlobalMenu.moc"
