// test-options: unprivileged timeout=420
#include "DesktopTestKit.h"
#include "AppPaths.h"
#include "SwayDesktopPicture.h"
#include "SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <random>

using namespace DesktopTestKit;

namespace {

// A headless sway with two outputs side by side, drawn in software; grim takes each output's
// pixels the way the user's screen would show them.
class Sway
{
public:
    // Writes its own config into the sandbox home, starts sway headless and drawn in software, and
    // waits for its IPC socket, its Wayland socket and two active outputs; every later IPC request
    // uses `socket`, and every grim run uses `env`.
    Sway()
    {
        const QString config = QDir(TestSandbox::home()).filePath(QStringLiteral("sway.conf"));
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The second output starts at x 640, where the 640-wide first one ends, and every output
        // is plain black, so an output that was never set shows black.
        f.write("xwayland disable\n"
                "output HEADLESS-1 resolution 640x400 position 0 0\n"
                "output HEADLESS-2 resolution 480x360 position 640 0\n"
                "output * bg #000000 solid_color\n");
        f.close();
        // WLR_HEADLESS_OUTPUTS makes the two outputs that the config's two output lines name; no
        // input devices are needed on a headless backend.
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QStringLiteral("2"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        // These inherited variables would point sway and grim at the test's own session.
        // WAYLAND_DISPLAY is put back once sway's own socket is found.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"})
            env.remove(QString::fromLatin1(name));
        program = std::make_unique<Program>(QStringLiteral("sway"), QStringList{QStringLiteral("-c"), config}, env);

        const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
        const bool up = waitUntil(
            [&] {
                // QDir::System is needed because sockets are not regular files and entryList
                // leaves them out otherwise.
                const QStringList sockets = runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
                QStringList displays = runtime.entryList({QStringLiteral("wayland-*")}, QDir::System);
                // The wayland-N.lock files sit beside their sockets, so they are dropped and
                // displays.first() names a socket.
                displays.removeIf([](const QString &name) { return name.endsWith(u".lock"); });
                // Keeps waiting while a socket is missing or sway has stopped, until
                // desktopStartMs runs out.
                if (sockets.isEmpty() || displays.isEmpty() || !program->isRunning())
                    return false;
                socket = runtime.filePath(sockets.first());
                env.insert(QStringLiteral("WAYLAND_DISPLAY"), displays.first());
                // The sockets can appear before sway has set up its outputs, so sway only counts
                // as ready once IPC reports two active ones.
                return outputs().size() == 2;
            },
            desktopStartMs);
        // sway's log goes with the failure, and the test goes on; a later ASSERT_EQ on the
        // outputs' count stops it then.
        EXPECT_TRUE(up) << "sway did not start: " << program->log();
    }

    // sway's outputs as our screens.
    QList<ScreenInfo> outputs() const
    {
        const auto reply = SwayIpc(socket).request(SwayIpc::GetOutputs, {});
        QList<ScreenInfo> out;
        // A failed request gives an empty list, which the constructor's wait treats as not ready
        // yet.
        if (!reply)
            return out;
        for (const QJsonValue &v : QJsonDocument::fromJson(*reply).array()) {
            const QJsonObject o = v.toObject();
            const QJsonObject r = o.value(u"rect").toObject();
            // Inactive outputs are skipped, so a count of 2 means both configured outputs are
            // enabled.
            if (!o.value(u"active").toBool())
                continue;
            ScreenInfo s;
            s.id = o.value(u"name").toString();
            s.geometry = QRect(r.value(u"x").toInt(), r.value(u"y").toInt(), r.value(u"width").toInt(),
                               r.value(u"height").toInt());
            out << s;
        }
        // Sorting by name puts HEADLESS-1 (at x 0) before HEADLESS-2, so outputs[0] and outputs[1]
        // follow the config's order, as the tests expect.
        std::sort(out.begin(), out.end(), [](const ScreenInfo &a, const ScreenInfo &b) { return a.id < b.id; });
        return out;
    }

    QImage screenshot(const QString &output) const
    {
        // `-o` picks one output and `-` sends the PNG to stdout. `env` carries the WAYLAND_DISPLAY
        // found in the constructor.
        const ProgramRun r = run(QStringLiteral("grim"), {QStringLiteral("-o"), output, QStringLiteral("-")}, env);
        return QImage::fromData(r.out, "PNG");
    }

    // Waits until the output shows the colour all over (swaybg draws a moment after the set).
    bool waitForColour(const ScreenInfo &output, const QColor &colour, std::string *seen) const
    {
        QImage shot;
        // Takes screenshots again until the whole output shows the colour or desktopDrawMs runs
        // out. On failure the last shot is kept under the output's name.
        const bool ok = waitUntil(
            [&] {
                shot = screenshot(output.id);
                return shows(shot, shot.rect(), colour);
            },
            desktopDrawMs);
        *seen = describe(shot, shot.rect());
        if (!ok)
            keep(shot, QStringLiteral("sway-%1.png").arg(output.id));
        return ok;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString socket;
    std::unique_ptr<Program> program;
};

} // namespace

// Name i gets colour(i) on output 0 and colour(i+1) on output 1. With i=1, output 0 goes from
// colour(0) to colour(1) and output 1 from colour(1) to colour(2), so each wait can only pass once
// the new picture is shown.
TEST(Sway, EachOutputShowsItsPictureWhateverItsName)
{
    Sway sway;
    const QList<ScreenInfo> outputs = sway.outputs();
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(outputs[0].geometry, QRect(0, 0, 640, 400));
    EXPECT_EQ(outputs[1].geometry, QRect(640, 0, 480, 360));

    QTemporaryDir dir;
    SwayDesktopPicture desktop(sway.socket);
    QStringList names = hostileFileNames();
    names.prepend(QStringLiteral("\"\"\"a;.jpg")); // sway's own parser once cut this in two
    names.prepend(QStringLiteral("plain.png"));
    for (int i = 0; i < names.size(); ++i) {
        const std::string name = names[i].toStdString();
        for (int o = 0; o < 2; ++o) {
            // Each output has its own folder, 0 or 1, so the same name can hold both outputs'
            // different pictures.
            QDir(dir.path()).mkpath(QString::number(o));
            const QString file =
                writePicture(dir.filePath(QString::number(o) + u'/' + names[i]), colour(i + o), QSize(160, 100));
            QString error;
            ASSERT_TRUE(set(desktop, outputs[o], file, &error)) << name << ": " << error.toStdString();
            // current() must give back exactly the path that was set.
            EXPECT_EQ(desktop.current(outputs[o]), file);
        }
        for (int o = 0; o < 2; ++o) {
            std::string seen;
            EXPECT_TRUE(sway.waitForColour(outputs[o], colour(i + o), &seen))
                << name << " on " << outputs[o].id.toStdString() << ": " << seen;
        }
    }
    // One link per output in the cache folder, whatever was shown before.
    EXPECT_EQ(QDir(AppPaths::cacheDir()).entryList({QStringLiteral("sway-*")}, QDir::Files | QDir::System).size(), 2);
    // No name may have led to a file called "pwned" in the working directory, and sway must still
    // be running after all of them.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_TRUE(sway.program->isRunning());
}

// Names made of what sway's command language, its variables and wordexp(3) treat specially,
// quotes and backslashes most often, since runs of them before a ";" or "," are what sway's own
// parser once cut in two: sway itself must take every one of them as one file.
TEST(Sway, RandomNamesAreOneFileToSwaysOwnParser)
{
    Sway sway;
    const QList<ScreenInfo> outputs = sway.outputs();
    ASSERT_EQ(outputs.size(), 2);
    QTemporaryDir dir;
    SwayDesktopPicture desktop(sway.socket);
    const QString source = writePicture(dir.filePath(QStringLiteral("source.png")), colour(0), QSize(16, 16));
    const QString common = QStringLiteral("\"\"\\';,a");
    const QString rare = QStringLiteral(" \t$`*?[]{}~#&|<>()!=%:-_\u00e9");
    std::mt19937 random(20261214); // fixed, so that every run tries the same names
    QStringList refused;
    // Four characters in five come from `common`, and lengths run from 1 to 8 (1 + random() % 8).
    // Neither set has "/" or ".", so each name is one plain file name.
    for (int i = 0; i < 400; ++i) {
        QString name;
        const int length = 1 + int(random() % 8);
        for (int c = 0; c < length; ++c)
            name += random() % 5 ? common[int(random() % common.size())] : rare[int(random() % rare.size())];
        // Each name has its own numbered folder, so two draws of the same name never clash.
        const QString file = dir.filePath(QString::number(i) + u'/' + name);
        QDir(dir.path()).mkpath(QString::number(i));
        ASSERT_TRUE(QFile::copy(source, file)) << name.toStdString();
        QString error;
        // Outputs alternate with i % 2. Refusals are gathered rather than asserted, so a failure
        // reports all of them at once.
        if (!set(desktop, outputs[i % 2], file, &error))
            refused << name + u": " + error;
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " refused:\n" << refused.join(u'\n').toStdString();
    EXPECT_TRUE(sway.program->isRunning()) << sway.program->log();
}

TEST(Sway, ARewrittenFileAndAHeifPictureAreShown)
{
    Sway sway;
    const QList<ScreenInfo> outputs = sway.outputs();
    ASSERT_EQ(outputs.size(), 2);
    QTemporaryDir dir;
    SwayDesktopPicture desktop(sway.socket);
    const QString file = writePicture(dir.filePath(QStringLiteral("same.png")), colour(0));
    QString error;
    ASSERT_TRUE(set(desktop, outputs[1], file, &error)) << error.toStdString();
    std::string seen;
    EXPECT_TRUE(sway.waitForColour(outputs[1], colour(0), &seen)) << seen;

    // Same path, new content: setting it again must show colour(2), not what was read before.
    writePicture(file, colour(2));
    ASSERT_TRUE(set(desktop, outputs[1], file, &error)) << error.toStdString();
    EXPECT_TRUE(sway.waitForColour(outputs[1], colour(2), &seen)) << seen;
    // The other output was never set and stays black.
    const QImage other = sway.screenshot(outputs[0].id);
    EXPECT_TRUE(shows(other, other.rect(), Qt::black)) << describe(other, other.rect());

    // swaybg reads through gdk-pixbuf, which has no HEIF loader here.
    const QString heif = writeHeif(dir.filePath(QStringLiteral("variant.heic")), colour(5));
    ASSERT_TRUE(set(desktop, outputs[0], heif, &error)) << error.toStdString();
    EXPECT_TRUE(sway.waitForColour(outputs[0], colour(5), &seen)) << seen;
    // Output 1 still shows colour(2), so setting output 0 left output 1 alone.
    EXPECT_TRUE(sway.waitForColour(outputs[1], colour(2), &seen)) << seen;
    // current() reports the HEIF path that was set, whatever swaybg itself is given to read.
    EXPECT_EQ(desktop.current(outputs[0]), heif);
}
