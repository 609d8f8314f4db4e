#include "DBusMenuExporter.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "TestUtil.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The resident memory of this process, in KiB.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A menu of a few rows on the session bus, and a host that asks it things over a connection of its
// own, as a panel does.
class DBusMenuExporterTest : public ::testing::Test
{
protected:
    static constexpr char hostConnection[] = "dbusmenu-host";

    DBusMenuExporterTest()
        : host(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(hostConnection)))
    {
        QPixmap symbol(16, 16);
        symbol.fill(Qt::red);
        menu.addAction(QStringLiteral("Open"));                            // 1
        menu.addSeparator();                                               // 2
        menu.addAction(QIcon(symbol), QStringLiteral("With a &symbol"));   // 3
        menu.addAction(QStringLiteral("Hidden"))->setVisible(false);       // 4
        menu.addAction(QStringLiteral("Off"))->setEnabled(false);          // 5
        exporter = std::make_unique<DBusMenuExporter>(&menu, QDBusConnection::sessionBus(), QStringLiteral("the tray menu"));
    }
    ~DBusMenuExporterTest() override
    {
        exporter.reset();
        QDBusConnection::disconnectFromBus(QString::fromLatin1(hostConnection));
    }

    QDBusMessage message(const QString &method, const QVariantList &arguments) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                           QString::fromLatin1(DBusMenuExporter::objectPath),
                                                           QStringLiteral("com.canonical.dbusmenu"), method);
        call.setArguments(arguments);
        return call;
    }
    // A call that the menu, in this same thread, answers while the host waits.
    QDBusMessage call(const QString &method, const QVariantList &arguments, int timeoutMs = 25'000)
    {
        return host.call(message(method, arguments), QDBus::BlockWithGui, timeoutMs);
    }
    QVariant property(int id, const QString &name, QString *error = nullptr)
    {
        const QDBusMessage reply = call(QStringLiteral("GetProperty"), {id, name});
        if (error)
            *error = reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }
    static QVariant ids(const QList<int> &list) { return QVariant::fromValue(list); }

    QMenu menu;
    std::unique_ptr<DBusMenuExporter> exporter;
    QDBusConnection host;
};

QList<int> answeredIds(const QDBusMessage &reply)
{
    QList<int> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    for (const DBusMenuItemProperties &item : qdbus_cast<DBusMenuItemPropertiesList>(reply.arguments().first()))
        out << item.id;
    return out;
}

} // namespace

// A host may ask for the properties of any ids; each item it has is answered once, and a request of
// more ids than a menu could ever have is refused at once.
TEST_F(DBusMenuExporterTest, AGroupRequestAnswersEachItemOnceUpToTheCap)
{
    const QStringList labelOnly{QStringLiteral("label")};
    EXPECT_EQ(answeredIds(call(QStringLiteral("GetGroupProperties"), {ids({3, 3, 0, 3, 999, -1, 1, 0}), labelOnly})),
              (QList<int>{3, 0, 1}))
        << "each item once, in the order first asked; ids the menu lacks are left out";

    QList<int> atTheCap;
    for (qsizetype i = 0; i < DBusMenuExporter::maxIdsPerCall; ++i)
        atTheCap << int(i % 6);
    EXPECT_EQ(answeredIds(call(QStringLiteral("GetGroupProperties"), {ids(atTheCap), labelOnly})), (QList<int>{0, 1, 2, 3, 4, 5}));
    atTheCap << 1;
    const QDBusMessage overTheCap = call(QStringLiteral("GetGroupProperties"), {ids(atTheCap), labelOnly});
    EXPECT_EQ(overTheCap.errorName(), QDBusError::errorString(QDBusError::LimitsExceeded));
}

// An empty id list asks for every item, as dbusmenu hosts read it: each item of the layout once,
// in the menu's order (depth first, the menu itself first), with only the properties asked for.
TEST_F(DBusMenuExporterTest, AnEmptyGroupRequestAnswersEveryItem)
{
    const auto group = [&](const QStringList &names) {
        QList<std::pair<int, QVariantMap>> out;
        const QDBusMessage reply = call(QStringLiteral("GetGroupProperties"), {ids({}), names});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            for (const DBusMenuItemProperties &item : qdbus_cast<DBusMenuItemPropertiesList>(reply.arguments().first()))
                out << std::pair(item.id, item.properties);
        }
        return out;
    };
    const QVariantMap none;
    const auto label = [](const char *text) { return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(text)}}; };
    EXPECT_EQ(group({QStringLiteral("label")}),
              (QList<std::pair<int, QVariantMap>>{{0, none}, {1, label("Open")}, {2, none}, {3, label("With a _symbol")},
                                                  {4, label("Hidden")}, {5, label("Off")}}));
    const auto all = group({});
    ASSERT_EQ(all.size(), 6);
    for (const auto &[id, properties] : all)
        EXPECT_EQ(properties, exporter->properties(id)) << id;

    // Submenus: their rows follow the row that holds them. A row that went away is no item, nor
    // are the rows of its submenu: the items are those of the layout.
    exporter.reset();
    QMenu nested;
    nested.addAction(QStringLiteral("A"));                        // 1
    QMenu *sub = nested.addMenu(QStringLiteral("Sub"));            // 2
    sub->addAction(QStringLiteral("B"));                          // 3
    QMenu *deeper = sub->addMenu(QStringLiteral("Deeper"));        // 4
    deeper->addAction(QStringLiteral("C"));                       // 5
    sub->addAction(QStringLiteral("D"));                          // 6
    auto gone = std::make_unique<QAction>(QStringLiteral("Gone")); // 7
    QMenu goneRows;
    goneRows.addAction(QStringLiteral("F"));                      // 8
    gone->setMenu(&goneRows);
    nested.addAction(gone.get());
    nested.addAction(QStringLiteral("E"));                        // 9
    exporter = std::make_unique<DBusMenuExporter>(&nested, QDBusConnection::sessionBus(), QStringLiteral("the test menu"));
    gone.reset();
    QList<int> order;
    for (const auto &item : group({QStringLiteral("label")}))
        order << item.first;
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4, 5, 6, 9}));

    const QDBusMessage layout = call(QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    QList<int> inLayout;
    const std::function<void(const DBusMenuLayoutItem &)> walk = [&](const DBusMenuLayoutItem &item) {
        inLayout << item.id;
        for (const DBusMenuLayoutItem &child : item.children)
            walk(child);
    };
    walk(qdbus_cast<DBusMenuLayoutItem>(layout.arguments().value(1)));
    EXPECT_EQ(order, inLayout);
}

// The exporter's log lines name the menu it serves: the tray's menu, or the main menu of a global
// menu bar.
TEST_F(DBusMenuExporterTest, ItsLogLinesNameTheMenuItServes)
{
    LogCapture log("orvane.shell");
    const DBusMenuExporter second(&menu, QDBusConnection::sessionBus(), QStringLiteral("the main menu"));
    EXPECT_FALSE(second.isExported()) << "the path is the first one's";
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(u"the main menu could not be put on the session bus")) << log.lines().first().toStdString();
}

// A million ids (a request the bus carries) cost the GUI thread neither time nor memory that
// stays: the request is refused before a list of its size is made, and the menu answers on.
TEST_F(DBusMenuExporterTest, AMillionIdsAreRefusedAtOnce)
{
    QList<int> million(1'000'000);
    for (int i = 0; i < million.size(); ++i)
        million[i] = i % 6;
    const QDBusMessage huge = message(QStringLiteral("GetGroupProperties"), {ids(million), QStringList()});
    million = {};
    const qint64 before = residentKiB();
    QDBusPendingCallWatcher pending(host.asyncCall(huge, 25'000));
    ASSERT_TRUE(waitUntil([&] { return pending.isFinished(); }, 30'000));
    const QDBusMessage reply = pending.reply();
    EXPECT_EQ(reply.errorName(), QDBusError::errorString(QDBusError::LimitsExceeded))
        << "an error at once, not an answer or a timeout: " << reply.errorName().toStdString();
    EXPECT_EQ(call(QStringLiteral("GetLayout"), {0, -1, QStringList()}).type(), QDBusMessage::ReplyMessage)
        << "the menu still answers";
    const qint64 after = residentKiB();
    EXPECT_LT(after - before, 32 * 1024) << "resident memory grew from " << before << " KiB to " << after << " KiB";
}

// GetProperty answers every property of an item, also one the item leaves at its default (which
// GetLayout leaves out), and an unknown item or property with an error: never with silence.
TEST_F(DBusMenuExporterTest, GetPropertyAlwaysAnswers)
{
    const QString invalidArgs = QDBusError::errorString(QDBusError::InvalidArgs);
    const struct
    {
        int id;
        const char *name;
        QVariant value;
        QString error;
    } cases[] = {
        {3, "label", QStringLiteral("With a _symbol"), {}},
        {3, "visible", true, {}},
        {3, "enabled", true, {}},
        {3, "type", QStringLiteral("standard"), {}},
        {3, "toggle-state", -1, {}},
        {1, "icon-data", QByteArray(), {}},
        {2, "type", QStringLiteral("separator"), {}},
        {4, "visible", false, {}},
        {5, "enabled", false, {}},
        {0, "children-display", QStringLiteral("submenu"), {}},
        {0, "label", QString(), {}},
        {999, "label", {}, invalidArgs},
        {-1, "visible", {}, invalidArgs},
        {3, "no-such-property", {}, invalidArgs},
        {3, "", {}, invalidArgs},
    };
    for (const auto &c : cases) {
        QString error;
        const QVariant value = property(c.id, QString::fromLatin1(c.name), &error);
        EXPECT_EQ(error, c.error) << c.id << " " << c.name;
        if (c.error.isEmpty()) {
            EXPECT_EQ(value, c.value) << c.id << " " << c.name;
        }
    }
    const QDBusMessage shortcut = call(QStringLiteral("GetProperty"), {1, QStringLiteral("shortcut")});
    ASSERT_EQ(shortcut.type(), QDBusMessage::ReplyMessage) << shortcut.errorMessage().toStdString();
    EXPECT_EQ(shortcut.signature(), QStringLiteral("v"));
}

// The property names of a request are bounded too, and an id list over the cap is refused by every
// method that takes one.
TEST_F(DBusMenuExporterTest, EveryRequestIsBounded)
{
    const QString limits = QDBusError::errorString(QDBusError::LimitsExceeded);
    QStringList names(DBusMenuExporter::maxPropertyNames, QStringLiteral("label"));
    EXPECT_EQ(call(QStringLiteral("GetLayout"), {0, -1, names}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(answeredIds(call(QStringLiteral("GetGroupProperties"), {ids({1}), names})), QList<int>{1});
    names << QStringLiteral("visible");
    EXPECT_EQ(call(QStringLiteral("GetLayout"), {0, -1, names}).errorName(), limits);
    EXPECT_EQ(call(QStringLiteral("GetGroupProperties"), {ids({1}), names}).errorName(), limits);

    const QList<int> tooMany(DBusMenuExporter::maxIdsPerCall + 1, 7);
    EXPECT_EQ(call(QStringLiteral("AboutToShowGroup"), {ids(tooMany)}).errorName(), limits);
    const QDBusMessage group = call(QStringLiteral("AboutToShowGroup"), {ids({0, 1, 7, 7})});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(1)), QList<int>{7}) << "an unknown id, named once";
}

// The host showing the menu is told as the menu's "opened" event; events of rows are not that.
TEST_F(DBusMenuExporterTest, TheHostOpeningTheMenuIsReported)
{
    QSignalSpy opened(exporter.get(), &DBusMenuExporter::opened);
    const auto event = [&](int id, const char *name) {
        return call(QStringLiteral("Event"), {id, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(0)), 0u}).type();
    };
    EXPECT_EQ(call(QStringLiteral("AboutToShow"), {0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(opened.count(), 0) << "GNOME's extension asks this also when it only reads the menu";
    EXPECT_EQ(event(0, "opened"), QDBusMessage::ReplyMessage);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(event(0, "closed"), QDBusMessage::ReplyMessage);
    EXPECT_EQ(event(3, "opened"), QDBusMessage::ReplyMessage);
    EXPECT_EQ(event(999, "opened"), QDBusMessage::ReplyMessage);
    EXPECT_EQ(opened.count(), 1);
}
