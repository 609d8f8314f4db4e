// test-options: xvfb tray timeout=600 serial
// The Debian package as a user gets it: CPack builds it from the install rules, its desktop entry
// and AppStream metainfo pass the freedesktop validators, lintian finds no error in it, apt
// installs it on this machine, the installed program answers --version without a display, starts
// from the menu's desktop entry and shows its tray icon, writes an autostart entry that names the
// installed program, and removing the package leaves the user's settings, database and pictures.
#include "../e2e/OrvaneSession.h"
#include "FixtureService.h"
#include "ImageFileManager.h"
#include "TestUtil.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

struct Outcome {
    int status = -1;
    QString output;
};

Outcome run(const QString &program, const QStringList &arguments, const QString &workingDir = {},
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), int limitMs = 300000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(environment);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, arguments);
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString::fromLocal8Bit(p.readAll())};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

const QString applicationId = QStringLiteral("com.marrowfen.Orvane");

QString desktopEntryValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + u'=';
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

bool packageInstalled()
{
    return run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("orvane")})
        .output.contains(u"install ok installed");
}

} // namespace

TEST(InstalledPackage, BuildsValidatesInstallsRunsAndLeavesUserDataOnRemoval)
{
    ASSERT_EQ(geteuid(), 0u) << "installing the package needs root, as scripts/test.sh runs";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());

    // Build: CPack from the build folder, into a folder of this test.
    const QString buildDir = qEnvironmentVariable("ORVANE_BUILD_DIR");
    const Outcome packed = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), work.path()}, buildDir);
    ASSERT_EQ(packed.status, 0) << packed.output.toStdString();
    const QStringList debs = QDir(work.path()).entryList({QStringLiteral("orvane_*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << packed.output.toStdString();
    const QString deb = work.filePath(debs.constFirst());

    const Outcome fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
    EXPECT_TRUE(fields.output.contains(u"libqt6quick6")) << "shared libraries found by shlibdeps: " << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(u"qml6-module-qtwebengine")) << "QML modules named: " << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(u"libheif1")) << "libraries loaded at run time named: " << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(u"libseccomp2")) << "the HEIF decoder's sandbox: " << fields.output.toStdString();

    // Its files, unpacked into a clean root: the program, menu entry, icons and metainfo.
    const QString root = work.filePath(QStringLiteral("root"));
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).status, 0);
    const QString desktopFile = QStringLiteral("/usr/share/applications/%1.desktop").arg(applicationId);
    const QString metainfoFile = QStringLiteral("/usr/share/metainfo/%1.metainfo.xml").arg(applicationId);
    for (const QString &file : {QStringLiteral("/usr/bin/orvane"), QStringLiteral("/usr/libexec/orvane/orvane-heif-decoder"),
                                desktopFile, metainfoFile,
                                QStringLiteral("/usr/share/icons/hicolor/scalable/apps/%1.svg").arg(applicationId),
                                QStringLiteral("/usr/share/icons/hicolor/48x48/apps/%1.png").arg(applicationId),
                                QStringLiteral("/usr/share/doc/orvane/copyright"), QStringLiteral("/usr/share/doc/orvane/changelog.gz"),
                                QStringLiteral("/usr/share/man/man1/orvane.1.gz")})
        EXPECT_TRUE(QFileInfo::exists(root + file)) << file.toStdString();
    const QImage icon(root + QStringLiteral("/usr/share/icons/hicolor/48x48/apps/%1.png").arg(applicationId));
    EXPECT_EQ(icon.size(), QSize(48, 48));

    const Outcome desktopCheck = run(QStringLiteral("desktop-file-validate"), {root + desktopFile});
    EXPECT_EQ(desktopCheck.status, 0) << desktopCheck.output.toStdString();
    EXPECT_FALSE(desktopCheck.output.contains(u"error")) << desktopCheck.output.toStdString();
    const Outcome metainfoCheck = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), root + metainfoFile});
    EXPECT_EQ(metainfoCheck.status, 0) << metainfoCheck.output.toStdString();

    // Debian's own checks: no errors (a copyright file, a changelog, a manual page, a description
    // that fits), and the warnings about them gone too.
    const Outcome lint = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), deb});
    EXPECT_EQ(lint.status, 0) << lint.output.toStdString();
    for (const char *tag : {"no-copyright-file", "no-changelog", "no-manual-page", "extended-description-line-too-long"})
        EXPECT_FALSE(lint.output.contains(QLatin1String(tag))) << lint.output.toStdString();
    QFile copyright(root + QStringLiteral("/usr/share/doc/orvane/copyright"));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    const QByteArray copyrightText = copyright.readAll();
    EXPECT_TRUE(copyrightText.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    EXPECT_TRUE(copyrightText.contains("License: OFL-1.1\n")) << copyrightText.toStdString();

    // No address of this build's service placeholder stands for the project's site.
    QFile metainfo(root + metainfoFile);
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QByteArray metainfoText = metainfo.readAll();
    const QByteArray serviceHost = QUrl(QStringLiteral(ORVANE_SERVICE_URL)).host().toUtf8();
    EXPECT_FALSE(metainfoText.contains(serviceHost)) << metainfoText.toStdString();
    EXPECT_FALSE(metainfoText.contains("AppImage")) << "this build makes no AppImage";
    const Outcome homepage = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Homepage")});
    EXPECT_FALSE(homepage.output.contains(QString::fromUtf8(serviceHost))) << homepage.output.toStdString();

    // Install on this machine with apt, as a user would.
    QProcessEnvironment apt = QProcessEnvironment::systemEnvironment();
    apt.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    const Outcome installed = run(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--no-install-recommends"), deb}, {}, apt);
    ASSERT_EQ(installed.status, 0) << installed.output.toStdString();
    ASSERT_TRUE(packageInstalled());
    struct Removal {
        QProcessEnvironment env;
        ~Removal() { run(QStringLiteral("apt-get"), {QStringLiteral("remove"), QStringLiteral("-y"), QStringLiteral("orvane")}, {}, env); }
    } removeOnFailure{apt};

    // --version answers on a terminal with no display at all.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        bare.remove(QString::fromLatin1(name));
    const Outcome version = run(QStringLiteral("/usr/bin/orvane"), {QStringLiteral("--version")}, {}, bare, 20000);
    EXPECT_EQ(version.status, 0) << version.output.toStdString();
    EXPECT_TRUE(version.output.startsWith(u"orvane " ORVANE_VERSION)) << version.output.toStdString();

    // Started from the menu's desktop entry: its Exec line, found on the PATH like a launcher does.
    const QString exec = desktopEntryValue(desktopFile, QStringLiteral("Exec"));
    ASSERT_EQ(exec, QStringLiteral("orvane"));
    const QString program = QStandardPaths::findExecutable(exec, {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    ASSERT_EQ(program, QStringLiteral("/usr/bin/orvane"));

    XcbConnection x;
    ASSERT_TRUE(x.isValid());
    FixtureService service;
    ASSERT_TRUE(service.start());
    OrvaneSession session(x, service.baseUrl());
    session.setProgram(program);
    session.seedImportingFolder();
    session.settings()->setIsLaunchAtLogin(true);
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    // A HEIF picture put into the folder gets its thumbnail: the installed program found its
    // decoder in libexec.
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 160));
    ASSERT_TRUE(ImageFileManager::writeHEIF(picture, session.pictureFolder() + u"/dropped.heic"));
    const auto thumbnails = [&] { return QDir(session.pictureFolder() + u"/.thumb").entryList(QDir::Files); };
    EXPECT_TRUE(waitUntil([&] { return !thumbnails().isEmpty(); }, 30000)) << session.output().toStdString();
    EXPECT_FALSE(session.output().contains("could not be read")) << session.output().toStdString();
    ASSERT_TRUE(session.quit()) << session.output().toStdString();

    // Launch at login names the installed program.
    const QString autostart = session.home() + QStringLiteral("/.config/autostart/%1.desktop").arg(applicationId);
    EXPECT_EQ(desktopEntryValue(autostart, QStringLiteral("Exec")), program) << autostart.toStdString();

    // Removing the package keeps what the user made.
    const Outcome removed = run(QStringLiteral("apt-get"), {QStringLiteral("remove"), QStringLiteral("-y"), QStringLiteral("orvane")}, {}, apt);
    EXPECT_EQ(removed.status, 0) << removed.output.toStdString();
    EXPECT_FALSE(packageInstalled());
    EXPECT_FALSE(QFileInfo::exists(program));
    for (const QString &file : {session.settingsFile(), session.databaseFile(), session.pictureFolder()})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}
