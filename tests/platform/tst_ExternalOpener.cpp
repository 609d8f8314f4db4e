/*
 * Tests that ExternalOpener hands on only http and https addresses that have a host, and only
 * existing absolute folders. In the first two tests a RecordingExternalOpener is alive, and calls
 * through ExternalOpener::shared() land in its opened list. The last test uses a real
 * ExternalOpener with QDesktopServices handlers registered for every scheme. This lets it see
 * exactly which URLs reach the desktop.
 */
#include "QtPrinters.h"

#include "ExternalOpener.h"
#include "RecordingExternalOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's browser and file manager, for every scheme a link could carry.
class DesktopHandlers : public QObject
{
    Q_OBJECT
public:
    DesktopHandlers()
    {
        // With a handler set for a scheme, QDesktopServices::openUrl calls this object's slot
        // instead of launching a program.
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopHandlers() override
    {
        // Handlers are removed on destruction so QDesktopServices keeps no pointer to a destroyed
        // object.
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    // The slot name must match the "open" string passed to setUrlHandler, or the handler is never
    // called.
    void open(const QUrl &url) { opened << url; }

private:
    // Refused schemes are covered too, so a URL that wrongly got through is recorded and fails the
    // test.
    static constexpr const char *schemes[] = {"http", "https", "file", "ftp", "javascript", "data", "mailto"};
};

} // namespace

TEST(ExternalOpener, WebAddressesOpenAndEverythingElseIsRefused)
{
    const struct
    {
        const char *url;
        bool opens;
    } cases[] = {
        {"https://example.test/a?b=c", true},
        {"http://127.0.0.1:9/go/aboutus", true},
        {"https:///no-host", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
        {"ftp://example.test/a", false},
        {"mailto:a@example.test", false},
        {"", false},
    };
    RecordingExternalOpener opener;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        opener.opened.clear();
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(ExternalOpener::shared()->openWebAddress(url), c.opens);
        EXPECT_EQ(opener.opened, c.opens ? QList<QUrl>{url} : QList<QUrl>{});
    }
    // A web address the desktop could not open reports false.
    opener.answer = false;
    // With answer set to false the recording opener reports failure, and openWebAddress passes
    // that result on.
    EXPECT_FALSE(ExternalOpener::shared()->openWebAddress(QUrl(QStringLiteral("https://example.test/"))));
}

TEST(ExternalOpener, OnlyExistingFoldersOpenInTheFileManager)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = dir.filePath(QStringLiteral("picture.jpg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const struct
    {
        QString path;
        bool opens;
    } cases[] = {
        {folder, true},
        {dir.path(), true},
        {file, false},                                        // a file would start its program
        {dir.filePath(QStringLiteral("missing")), false},
        {QStringLiteral("Pictures"), false},                  // relative to wherever we run
        {QString(), false},
    };
    RecordingExternalOpener opener;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        opener.opened.clear();
        EXPECT_EQ(ExternalOpener::shared()->openFolder(c.path), c.opens);
        // An accepted folder is handed on as a file URL built from its path.
        EXPECT_EQ(opener.opened, c.opens ? QList<QUrl>{QUrl::fromLocalFile(c.path)} : QList<QUrl>{});
    }
}

// The real opener hands what passes to the desktop, and nothing else.
TEST(ExternalOpener, TheDesktopGetsOnlyWhatPasses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DesktopHandlers desktop;
    ExternalOpener opener;
    EXPECT_TRUE(opener.openWebAddress(QUrl(QStringLiteral("https://example.test/a"))));
    EXPECT_TRUE(opener.openFolder(dir.path()));
    EXPECT_FALSE(opener.openWebAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(opener.openWebAddress(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(opener.openFolder(dir.filePath(QStringLiteral("missing"))));
    // Only the two accepted URLs arrive, in call order; the three refused calls reach no handler.
    EXPECT_EQ(desktop.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.test/a")), QUrl::fromLocalFile(dir.path())}));
}

#include "tst_ExternalOpener.moc"
