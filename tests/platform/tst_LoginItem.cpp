/*
 * Tests the autostart entry: LoginItem writes a desktop entry into a given folder whose Exec line
 * starts the given program, reads the enabled state back from that file, and deletes the file when
 * switched off. DesktopEntryExec quotes and parses Exec values. Escaping is checked two ways:
 * against exact expected lines, and by reading the file with GLib's own key-file and shell
 * parsers, which must give back the program path as a single argument.
 */
#include "DesktopEntryExec.h"
#include "LoginItem.h"
#include "QtPrinters.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <glib.h>

namespace {

// How GLib (and so GNOME's and most desktops' autostart) reads the Exec key of the file: the key
// file's escapes, then the quoting rules (those of the shell's double quotes), then "%%" -> "%".
QStringList execAsGLibReadsIt(const QString &path)
{
    // Any failure (no file, no Exec key, quoting that won't parse) leaves the list empty, and an
    // empty list never equals the one-element list the test expects.
    GKeyFile *file = g_key_file_new();
    QStringList out;
    if (g_key_file_load_from_file(file, QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar *exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gint argc = 0;
        gchar **argv = nullptr;
        if (exec && g_shell_parse_argv(exec, &argc, &argv, nullptr)) {
            for (int i = 0; i < argc; ++i)
                out << QString::fromUtf8(argv[i]).replace(QStringLiteral("%%"), QStringLiteral("%"));
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return out;
}

// The raw first Exec= line with its file escapes still in place, or an empty string if the file
// can't be opened or has no such line.
QString execLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line);
    }
    return QString();
}

} // namespace

TEST(LoginItem, ExecIsQuotedByTheDesktopEntryRules)
{
    const struct { QString program; QString exec; } cases[] = {
        {QStringLiteral("/opt/orvane/orvane"), QStringLiteral("Exec=/opt/orvane/orvane")},
        {QStringLiteral("/home/a b/Orvane App/orvane"), QStringLiteral("Exec=\"/home/a b/Orvane App/orvane\"")},
        {QStringLiteral("/srv/100%/orvane"), QStringLiteral("Exec=/srv/100%%/orvane")},
        {QStringLiteral("/srv/$HOME/orvane"), QStringLiteral("Exec=\"/srv/\\\\$HOME/orvane\"")},
        {QStringLiteral("/srv/back\\slash/orvane"), QStringLiteral("Exec=\"/srv/back\\\\\\\\slash/orvane\"")},
        {QStringLiteral("/srv/say \"hi\"/orvane"), QStringLiteral("Exec=\"/srv/say \\\\\"hi\\\\\"/orvane\"")},
        {QStringLiteral("/srv/a b%$`;(x)'/orvane"), QString()},
        {QStringLiteral("/srv/new\nline/orvane"), QString()},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        LoginItem item(dir.filePath(QStringLiteral("autostart")), c.program);
        ASSERT_TRUE(item.setEnabled(true));
        if (!c.exec.isNull()) {
            EXPECT_EQ(execLine(item.entryPath()), c.exec);
        }
        EXPECT_EQ(execAsGLibReadsIt(item.entryPath()), QStringList{c.program}) << c.program.toStdString();
        EXPECT_TRUE(item.enabled()) << c.program.toStdString();
    }
}

TEST(LoginItem, EntryIsCreatedReadBackAndRemoved)
{
    QTemporaryDir dir;
    const QString autostart = dir.filePath(QStringLiteral("autostart"));
    // Space, percent sign and dollar sign in a single path, so every later comparison also covers
    // the escaping.
    LoginItem item(autostart, QStringLiteral("/home/a b/100% $sure/orvane"));
    QSignalSpy changed(&item, &LoginItem::enabledChanged);
    EXPECT_FALSE(item.enabled());
    // The entry's file name is fixed and does not depend on the program path.
    EXPECT_EQ(item.entryPath(), autostart + u"/com.marrowfen.Orvane.desktop");

    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(item.setEnabled(true)); // already registered: no change to report
    EXPECT_EQ(changed.count(), 1);

    // An entry that starts another program (an older install elsewhere) is not this one's.
    EXPECT_FALSE(LoginItem(autostart, QStringLiteral("/usr/bin/orvane")).enabled());

    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.enabled());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_EQ(changed.count(), 2);
    // Switching off when nothing is registered still succeeds.
    EXPECT_TRUE(item.setEnabled(false));
}

TEST(LoginItem, EntriesSwitchedOffByTheDesktopAreNotEnabled)
{
    // Each marker is appended after a valid entry; either one must make enabled() false even
    // though the Exec line still matches.
    for (const char *line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QTemporaryDir dir;
        // The folder here is the temporary directory itself, so it already exists.
        LoginItem item(dir.path(), QStringLiteral("/opt/orvane/orvane"));
        ASSERT_TRUE(item.setEnabled(true));
        QFile f(item.entryPath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(line) + '\n');
        f.close();
        EXPECT_FALSE(item.enabled()) << line;
    }
}

TEST(LoginItem, FailedRegistrationLeavesItOff)
{
    QTemporaryDir dir;
    // A regular file at the autostart path means the folder can't be created there, so
    // registration must fail without emitting enabledChanged.
    QFile blocker(dir.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    LoginItem item(blocker.fileName(), QStringLiteral("/opt/orvane/orvane"));
    QSignalSpy changed(&item, &LoginItem::enabledChanged);
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.enabled());
    EXPECT_EQ(changed.count(), 0);
}

TEST(DesktopEntryExec, ParsesWhatItQuotesAndRefusesMalformedValues)
{
    // The third argument packs a backslash, a dollar sign, a double quote and a backtick into one
    // round trip.
    const QStringList args = {QStringLiteral("/a b/orvane"), QStringLiteral("--x=%1"), QStringLiteral("\\$\"`")};
    EXPECT_EQ(DesktopEntryExec::parse(DesktopEntryExec::quote(args)), args);
    // Expected to be refused: an unterminated quote, the %u and %f field codes (quoted or not),
    // and a trailing backslash.
    for (const char *bad : {"\"/unterminated", "/bin/app %u", "/bin/app \"%f\"", "trailing\\"})
        EXPECT_EQ(DesktopEntryExec::parse(QString::fromLatin1(bad)), std::nullopt) << bad;
}
