#include "QtPrinters.h"
#include "FakeDBusService.h"
#include "PlatformTestUtil.h"
#include "XfceDesktopPicture.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// xfconfd's channel "xfce4-desktop", kept in a map.
class FakeXfconf
{
public:
    explicit FakeXfconf(QVariantMap properties = {}, std::optional<int> workspaceCount = std::nullopt)
        : properties(std::move(properties))
        , workspaceCount(workspaceCount)
        , service(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                  [this](const QDBusMessage &m) { return answer(m); })
    {
    }

    // The SetProperty calls received: property and value.
    QList<QPair<QString, QString>> sets() const
    {
        QList<QPair<QString, QString>> out;
        for (const QDBusMessage &m : service.messages) {
            if (m.member() == u"SetProperty")
                out.append({m.arguments().value(1).toString(), m.arguments().value(2).value<QDBusVariant>().variant().toString()});
        }
        return out;
    }

    QVariantMap properties;
    std::optional<int> workspaceCount; // xfwm4's, when its channel has one
    FakeDBusService service;

private:
    QDBusMessage answer(const QDBusMessage &call)
    {
        const QList<QVariant> args = call.arguments();
        if (call.member() == u"GetProperty" && args.value(0).toString() == u"xfwm4"
            && args.value(1).toString() == u"/general/workspace_count" && workspaceCount)
            return call.createReply(QVariant::fromValue(QDBusVariant(*workspaceCount)));
        if (args.value(0).toString() != u"xfce4-desktop")
            return call.createErrorReply(QStringLiteral("org.xfce.Xfconf.Error.ChannelNotFound"), QStringLiteral("no such channel"));
        if (call.member() == u"SetProperty" && call.signature() == u"ssv") {
            properties.insert(args.value(1).toString(), args.value(2).value<QDBusVariant>().variant());
            return call.createReply();
        }
        if (call.member() == u"GetAllProperties" && call.signature() == u"ss") {
            QVariantMap out;
            for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
                if (it.key().startsWith(args.value(1).toString()))
                    out.insert(it.key(), it.value());
            }
            return call.createReply(QVariant::fromValue(out));
        }
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), call.member());
    }
};

ScreenInfo monitor(const char *id)
{
    ScreenInfo s;
    s.id = QString::fromLatin1(id);
    return s;
}

QString lastImage(const char *monitor, int workspace)
{
    return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image").arg(QLatin1String(monitor)).arg(workspace);
}

} // namespace

TEST(XfceDesktopPicture, SetsTheMonitorsPictureOnEveryWorkspace)
{
    FakeXfconf xfconf({{lastImage("eDP-1", 0), QStringLiteral("/old/0.png")},
                       {lastImage("eDP-1", 1), QStringLiteral("/old/1.png")},
                       {lastImage("eDP-1", 3), QStringLiteral("/old/3.png")},
                       {lastImage("HDMI-1", 0), QStringLiteral("/old/hdmi.png")},
                       {QStringLiteral("/backdrop/screen0/monitoreDP-1/workspace0/image-style"), 5}});
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    XfceDesktopPicture desktop;
    ASSERT_TRUE(set(desktop, monitor("eDP-1"), file));

    const QDBusMessage first = xfconf.service.messages.value(0);
    EXPECT_EQ(first.member(), QStringLiteral("GetAllProperties"));
    EXPECT_EQ(first.signature(), QStringLiteral("ss"));
    EXPECT_EQ(first.arguments(), (QList<QVariant>{QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop")}));
    const auto firstSet = std::find_if(xfconf.service.messages.cbegin(), xfconf.service.messages.cend(),
                                       [](const QDBusMessage &m) { return m.member() == u"SetProperty"; });
    ASSERT_NE(firstSet, xfconf.service.messages.cend());
    const QDBusMessage setCall = *firstSet;
    EXPECT_EQ(setCall.path(), QStringLiteral("/org/xfce/Xfconf"));
    EXPECT_EQ(setCall.interface(), QStringLiteral("org.xfce.Xfconf"));
    EXPECT_EQ(setCall.member(), QStringLiteral("SetProperty"));
    EXPECT_EQ(setCall.signature(), QStringLiteral("ssv"));
    EXPECT_EQ(setCall.arguments().value(0), QStringLiteral("xfce4-desktop"));
    EXPECT_EQ(setCall.arguments().value(1), lastImage("eDP-1", 0));
    EXPECT_EQ(setCall.arguments().value(2).value<QDBusVariant>().variant(), QVariant(file));

    EXPECT_EQ(xfconf.sets(), (QList<QPair<QString, QString>>{{lastImage("eDP-1", 0), file},
                                                             {lastImage("eDP-1", 1), file},
                                                             {lastImage("eDP-1", 2), file},
                                                             {lastImage("eDP-1", 3), file}}));
    EXPECT_EQ(xfconf.properties.value(lastImage("HDMI-1", 0)), QStringLiteral("/old/hdmi.png"));
    EXPECT_EQ(current(desktop, monitor("eDP-1")), file);
    EXPECT_EQ(current(desktop, monitor("HDMI-1")), QStringLiteral("/old/hdmi.png"));
}

TEST(XfceDesktopPicture, AMonitorWithoutSettingsGetsTheFirstWorkspace)
{
    FakeXfconf xfconf;
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    XfceDesktopPicture desktop;
    EXPECT_EQ(current(desktop, monitor("DP-2")), std::nullopt);
    ASSERT_TRUE(set(desktop, monitor("DP-2"), file));
    EXPECT_EQ(xfconf.sets(), (QList<QPair<QString, QString>>{{lastImage("DP-2", 0), file}}));
    // Set again (the file was rewritten): xfdesktop only reloads on a change.
    ASSERT_TRUE(set(desktop, monitor("DP-2"), file));
    EXPECT_EQ(xfconf.sets(), (QList<QPair<QString, QString>>{{lastImage("DP-2", 0), file}, {lastImage("DP-2", 0), QString()},
                                                             {lastImage("DP-2", 0), file}}));
}

// Workspaces xfdesktop has not written yet would show its default picture when the user goes there.
TEST(XfceDesktopPicture, EveryWorkspaceOfTheWindowManagerIsWritten)
{
    struct Case
    {
        std::optional<int> count;
        QList<int> existing;
        QList<int> written;
    };
    const QList<Case> cases = {
        {4, {0}, {0, 1, 2, 3}},
        {2, {0, 1, 5}, {0, 1, 2, 3, 4, 5}},
        {std::nullopt, {}, {0}},
        {1000, {}, QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                              17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
    };
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    for (const Case &c : cases) {
        QVariantMap properties;
        for (int w : c.existing)
            properties.insert(lastImage("eDP-1", w), QStringLiteral("/old.png"));
        FakeXfconf xfconf(properties, c.count);
        XfceDesktopPicture desktop;
        ASSERT_TRUE(set(desktop, monitor("eDP-1"), file));
        QList<QPair<QString, QString>> expected;
        for (int w : c.written)
            expected.append({lastImage("eDP-1", w), file});
        EXPECT_EQ(xfconf.sets(), expected) << c.count.value_or(-1);
    }
}

TEST(XfceDesktopPicture, HostileNamesTravelAsStringData)
{
    FakeXfconf xfconf;
    QTemporaryDir dir;
    XfceDesktopPicture desktop;
    for (const QString &name : hostileFileNames()) {
        const QString file = writePicture(dir.filePath(name), Qt::blue);
        ASSERT_TRUE(set(desktop, monitor("eDP-1"), file)) << name.toStdString();
        EXPECT_EQ(xfconf.service.messages.last().arguments().value(2).value<QDBusVariant>().variant(), QVariant(file));
        EXPECT_EQ(current(desktop, monitor("eDP-1")), file);
    }
}

TEST(XfceDesktopPicture, WithoutXfconfTheSetFails)
{
    QTemporaryDir dir;
    XfceDesktopPicture desktop;
    QString error;
    EXPECT_FALSE(set(desktop, monitor("eDP-1"), writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red), &error));
    EXPECT_TRUE(error.startsWith(u"xfconf refused GetAllProperties")) << error.toStdString();
}
