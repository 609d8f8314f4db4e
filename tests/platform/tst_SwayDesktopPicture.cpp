#include "AppPaths.h"
#include "QtPrinters.h"
#include "PlatformTestUtil.h"
#include "SwayDesktopPicture.h"
#include "SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>
#include <wordexp.h>

namespace {

// How sway reads an "output NAME bg FILE MODE" command: its variables are replaced ("$mod"
// unless escaped), the text is cut into commands at unquoted ";" and ",", each command into
// arguments at unquoted blanks, quote characters are stripped, and the file arguments, joined,
// go through wordexp(3) (here without command substitution, so that a fault shows as an error
// and never runs anything).
struct SwayReading
{
    QStringList commands;
    QStringList arguments;
    std::optional<QString> file; // none when wordexp refused it

    static SwayReading of(QByteArray text)
    {
        SwayReading r;
        for (qsizetype i = text.indexOf("$mod"); i >= 0; i = text.indexOf("$mod", i + 1)) {
            if (i == 0 || text[i - 1] != '\\')
                text.replace(i, 4, "Mod4");
        }
        r.commands = split(text, ";,", false);
        r.arguments = split(text, " \t\n", true);
        for (QString &a : r.arguments)
            a = stripQuotes(a);
        if (r.arguments.size() < 5)
            return r;
        QByteArray word = r.arguments.mid(3, r.arguments.size() - 4).join(u' ').toUtf8();
        while (word.contains("  "))
            word.replace("  ", " \\ ");
        wordexp_t w{};
        if (wordexp(word.constData(), &w, WRDE_NOCMD) == 0 && w.we_wordc == 1)
            r.file = QString::fromUtf8(w.we_wordv[0]);
        wordfree(&w);
        return r;
    }

    static QStringList split(const QByteArray &text, const char *separators, bool dropEmpty)
    {
        QStringList out;
        QByteArray current;
        bool inString = false, inChar = false, escaped = false;
        for (const char c : text) {
            if (c == '"' && !inChar && !escaped)
                inString = !inString;
            else if (c == '\'' && !inString && !escaped)
                inChar = !inChar;
            else if (c == '\\')
                escaped = !escaped;
            else if (!inString && !inChar && !escaped && strchr(separators, c)) {
                if (!current.isEmpty() || !dropEmpty)
                    out << QString::fromUtf8(current);
                current.clear();
                continue;
            }
            if (c != '\\')
                escaped = false;
            current += c;
        }
        if (!current.isEmpty() || !dropEmpty)
            out << QString::fromUtf8(current);
        return out;
    }

    static QString stripQuotes(const QString &arg)
    {
        if (!arg.startsWith(u'"') && !arg.startsWith(u'\''))
            return arg;
        QString out;
        bool inString = false, inChar = false, escaped = false;
        for (const QChar c : arg) {
            if (c == u'\'' && !inString && !escaped) {
                inChar = !inChar;
                continue;
            }
            if (c == u'"' && !inChar && !escaped) {
                inString = !inString;
                continue;
            }
            escaped = c == u'\\' ? !escaped : false;
            out += c;
        }
        return out;
    }
};

// sway's IPC socket: outputs "eDP-1" and "HDMI-A-1"; a bg command succeeds when the file sway
// would read exists.
class FakeSway
{
public:
    FakeSway()
    {
        path = dir.filePath(QStringLiteral("sway-ipc.sock"));
        EXPECT_TRUE(server.listen(path));
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] { serve(s); });
                QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QTemporaryDir dir;
    QString path;
    QLocalServer server;
    QList<QByteArray> commandFrames; // every RUN_COMMAND message, header included
    QList<SwayReading> readings;
    bool refuse = false;

private:
    void serve(QLocalSocket *s)
    {
        buffer += s->readAll();
        while (buffer.size() >= 14) {
            quint32 header[2];
            memcpy(header, buffer.constData() + 6, 8);
            if (buffer.size() < 14 + qsizetype(header[0]))
                return;
            const QByteArray frame = buffer.left(14 + header[0]);
            buffer.remove(0, frame.size());
            const QByteArray payload = frame.mid(14);
            QJsonDocument reply;
            if (header[1] == SwayIpc::GetOutputs) {
                reply = QJsonDocument(QJsonArray{
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("eDP-1")}, {QStringLiteral("active"), true}, {QStringLiteral("rect"), QJsonObject{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}, {QStringLiteral("width"), 1512}, {QStringLiteral("height"), 982}}}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("HDMI-A-1")}, {QStringLiteral("active"), true}, {QStringLiteral("rect"), QJsonObject{{QStringLiteral("x"), 1512}, {QStringLiteral("y"), 0}, {QStringLiteral("width"), 1920}, {QStringLiteral("height"), 1080}}}},
                });
            } else {
                commandFrames << frame;
                const SwayReading reading = SwayReading::of(payload);
                readings << reading;
                const bool ok = !refuse && reading.file && access(reading.file->toLocal8Bit().constData(), R_OK) == 0;
                reply = QJsonDocument(QJsonArray{ok ? QJsonObject{{QStringLiteral("success"), true}}
                                                    : QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), QStringLiteral("Unable to access background file")}}});
            }
            s->write(SwayIpc::frame(header[1], reply.toJson(QJsonDocument::Compact)));
        }
    }
    QByteArray buffer;
};

ScreenInfo screen(const char *id, int x)
{
    ScreenInfo s;
    s.id = QString::fromLatin1(id);
    s.geometry = QRect(x, 0, 100, 100);
    return s;
}

QByteArray le32(quint32 v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), 4); // native order, as sway reads it
}

} // namespace

TEST(SwayDesktopPicture, SendsTheOutputBackgroundCommand)
{
    FakeSway sway;
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    SwayDesktopPicture desktop(sway.path);
    ASSERT_TRUE(set(desktop, screen("eDP-1", 0), file));

    // sway gets a link with a plain name in the cache folder, pointing at the file.
    const QString link = AppPaths::cacheDir() + u"/sway-eDP-1.png";
    const QByteArray payload = "output eDP-1 bg \"'" + link.toUtf8() + "'\" fill";
    ASSERT_EQ(sway.commandFrames.size(), 1);
    EXPECT_EQ(sway.commandFrames[0], "i3-ipc" + le32(quint32(payload.size())) + le32(0) + payload);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
    EXPECT_EQ(desktop.current(screen("eDP-1", 0)), file);
    EXPECT_EQ(desktop.current(screen("HDMI-A-1", 1512)), std::nullopt);
    EXPECT_EQ(desktop.capabilities(), DesktopPicture::Capability::PerScreen);
}

// Our screens carry XWayland's names; sway's output is then the one at the screen's position.
TEST(SwayDesktopPicture, FindsXWaylandScreensByPosition)
{
    FakeSway sway;
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    SwayDesktopPicture desktop(sway.path);
    ASSERT_TRUE(set(desktop, screen("XWAYLAND1", 1512), file));
    EXPECT_TRUE(sway.commandFrames.value(0).mid(14).startsWith("output HDMI-A-1 bg "));

    QString error;
    EXPECT_FALSE(set(desktop, screen("XWAYLAND7", 9000), file, &error));
    EXPECT_EQ(error, QStringLiteral("sway has no output for screen XWAYLAND7"));
    EXPECT_EQ(sway.commandFrames.size(), 1);
}

TEST(SwayDesktopPicture, HostileNamesReachSwayAsOneFileName)
{
    FakeSway sway;
    QTemporaryDir dir;
    SwayDesktopPicture desktop(sway.path);
    for (const QString &name : hostileFileNames()) {
        const QString file = writePicture(dir.filePath(name), Qt::blue);
        QString error;
        EXPECT_TRUE(set(desktop, screen("eDP-1", 0), file, &error)) << name.toStdString() << ": " << error.toStdString();
        const SwayReading reading = sway.readings.last();
        EXPECT_EQ(reading.commands.size(), 1) << name.toStdString();
        EXPECT_EQ(reading.arguments.value(0), QStringLiteral("output"));
        EXPECT_EQ(reading.arguments.value(2), QStringLiteral("bg"));
        EXPECT_EQ(reading.arguments.size(), 5) << name.toStdString();
        EXPECT_EQ(reading.arguments.value(4), QStringLiteral("fill"));
        ASSERT_TRUE(reading.file) << name.toStdString();
        EXPECT_EQ(QFileInfo(*reading.file).symLinkTarget(), file) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

// sway is handed one link per output; whatever path reaches the picture (that link itself, a name
// with another suffix or none), the link ends at the picture and no other is left behind.
TEST(SwayDesktopPicture, TheOutputsLinkAlwaysEndsAtThePicture)
{
    FakeSway sway;
    QTemporaryDir dir;
    SwayDesktopPicture desktop(sway.path);
    const ScreenInfo panel = screen("eDP-1", 0);
    const QString png = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    ASSERT_TRUE(set(desktop, panel, png));
    const QString link = AppPaths::cacheDir() + u"/sway-eDP-1.png";
    ASSERT_TRUE(set(desktop, panel, link)); // the same picture, through the output's own link
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), png);
    const QString bare = writePicture(dir.filePath(QStringLiteral("no-suffix")), Qt::blue);
    ASSERT_TRUE(set(desktop, panel, bare));
    ASSERT_TRUE(set(desktop, panel, png));
    EXPECT_EQ(QDir(AppPaths::cacheDir()).entryList({QStringLiteral("sway-eDP-1*")}, QDir::Files | QDir::System),
              QStringList{QStringLiteral("sway-eDP-1.png")});
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), png);
}

TEST(SwayDesktopPicture, RefusalsAndAMissingSocketAreReported)
{
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), Qt::red);
    QString error;
    SwayDesktopPicture noSway(dir.filePath(QStringLiteral("nothing.sock")));
    EXPECT_FALSE(set(noSway, screen("eDP-1", 0), file, &error));
    EXPECT_TRUE(error.startsWith(u"cannot reach sway")) << error.toStdString();

    FakeSway sway;
    SwayDesktopPicture desktop(sway.path);
    ASSERT_TRUE(set(desktop, screen("eDP-1", 0), file));
    sway.refuse = true;
    const QString other = writePicture(dir.filePath(QStringLiteral("b.png")), Qt::blue);
    EXPECT_FALSE(set(desktop, screen("eDP-1", 0), other, &error));
    EXPECT_EQ(error, QStringLiteral("sway refused the picture: Unable to access background file"));
    EXPECT_EQ(desktop.current(screen("eDP-1", 0)), file);
    // sway reads the output's link again whenever it restarts swaybg: it still ends at the picture shown.
    EXPECT_EQ(QFileInfo(AppPaths::cacheDir() + u"/sway-eDP-1.png").symLinkTarget(), file);
    const QString jpeg = writePicture(dir.filePath(QStringLiteral("c.jpg")), Qt::green);
    EXPECT_FALSE(set(desktop, screen("eDP-1", 0), jpeg, &error));
    EXPECT_EQ(QDir(AppPaths::cacheDir()).entryList({QStringLiteral("sway-eDP-1*")}, QDir::Files | QDir::System),
              QStringList{QStringLiteral("sway-eDP-1.png")});
}
