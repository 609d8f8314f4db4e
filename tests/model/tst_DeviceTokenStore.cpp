/*
 * Tests where DeviceTokenStore keeps the device token: in the keyring when one answers, otherwise
 * in a settings-file slot reached through a getter and setter pair. FakeSecretStore can be marked
 * unavailable or made to hold its answers, so the order of asynchronous reads and writes is driven
 * by hand. FileSlot records the file's value and how many times it was written. The cases cover
 * placement after loading, queued writes collapsing, fallback when the keyring refuses, a late
 * read racing a newer token, and the token never reaching the log.
 */
#include "DeviceTokenStore.h"
#include "FakeSecretStore.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The settings file's "device.token" key, in memory.
struct FileSlot
{
    // A null string means nothing is stored, as distinct from an empty one. The expected tables
    // depend on this.
    QString value; // null: nothing stored
    int writes = 0;
    DeviceTokenStore::FileAccess access()
    {
        // The getter returns the current value, and the setter counts each write so a test can
        // prove the file was never touched.
        return {[this] { return value; }, [this](const QString &v) { value = v; ++writes; }};
    }
};

const QString key = QStringLiteral("device.token");

// Runs several rounds of the event loop so queued keyring answers and their follow-up work are
// delivered before the checks.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(DeviceTokenStore, WhereTheTokenEndsUpAfterLoading)
{
    // A keyring copy wins and the file ends empty. A file-only copy moves into the keyring and is
    // cleared from the file. With no keyring, the file keeps the token and the keyring stays
    // empty.
    const struct {
        const char *name;
        bool keyringRuns;
        QString inKeyring, inFile;
        QString token, keyringAfter, fileAfter;
    } cases[] = {
        {"keyring holds it", true, QStringLiteral("k1"), QString(), QStringLiteral("k1"), QStringLiteral("k1"), QString()},
        {"keyring wins over a file copy", true, QStringLiteral("k1"), QStringLiteral("f1"), QStringLiteral("k1"), QStringLiteral("k1"), QString()},
        {"file copy moves into the keyring", true, QString(), QStringLiteral("f1"), QStringLiteral("f1"), QStringLiteral("f1"), QString()},
        {"nothing anywhere", true, QString(), QString(), QString(), QString(), QString()},
        {"no keyring: the file keeps it", false, QString(), QStringLiteral("f1"), QStringLiteral("f1"), QString(), QStringLiteral("f1")},
    };
    for (const auto &c : cases) {
        FakeSecretStore keyring;
        keyring.available = c.keyringRuns;
        if (!c.inKeyring.isNull())
            keyring.secrets.insert(key, c.inKeyring);
        FileSlot file {c.inFile};
        DeviceTokenStore store(file.access());
        store.load(1000); // the fake answers at once
        settle();
        EXPECT_TRUE(store.isLoaded()) << c.name;
        EXPECT_EQ(store.usesKeyring(), c.keyringRuns) << c.name;
        EXPECT_EQ(store.token(), c.token) << c.name;
        EXPECT_EQ(keyring.secrets.value(key), c.keyringAfter) << c.name;
        EXPECT_EQ(file.value, c.fileAfter) << c.name;
    }
}

TEST(DeviceTokenStore, NewTokensGoToTheKeyringOneWriteAtATime)
{
    FakeSecretStore keyring;
    FileSlot file;
    DeviceTokenStore store(file.access());
    store.load(1000);
    // From here the keyring holds its answers, so writes pile up and the test decides when each
    // completes.
    keyring.holdAnswers = true;
    QSignalSpy changed(&store, &DeviceTokenStore::tokenChanged);

    EXPECT_TRUE(store.setToken(QStringLiteral("t1")));
    EXPECT_TRUE(store.setToken(QStringLiteral("t2")));
    EXPECT_TRUE(store.setToken(QStringLiteral("t3")));
    // Setting the same token again returns false and emits nothing, which is why three calls give
    // three tokenChanged signals.
    EXPECT_FALSE(store.setToken(QStringLiteral("t3")));
    EXPECT_EQ(store.token(), QStringLiteral("t3")); // read at once, before the keyring answers
    EXPECT_EQ(changed.count(), 3);
    // Only one keyring write is in flight. After t1's answer the store writes only the newest
    // value, t3, so t2 is never written and there are two writes in all.
    EXPECT_EQ(keyring.pendingCount(), 1);

    keyring.answerPending(); // t1 written; the newest value follows
    EXPECT_EQ(keyring.pendingCount(), 1);
    keyring.answerPending();
    EXPECT_EQ(keyring.pendingCount(), 0);
    EXPECT_EQ(keyring.secrets.value(key), QStringLiteral("t3"));
    EXPECT_EQ(keyring.calls.count(QStringLiteral("write device.token")), 2);

    // Clearing the token removes the keyring entry rather than storing an empty one. Throughout,
    // the file is never written.
    store.setToken(QString());
    keyring.answerPending();
    EXPECT_FALSE(keyring.secrets.contains(key));
    EXPECT_EQ(file.writes, 0);
}

TEST(DeviceTokenStore, AKeyringThatRefusesAWriteLeavesTheTokenInTheFile)
{
    FakeSecretStore keyring;
    FileSlot file;
    DeviceTokenStore store(file.access());
    store.load(1000);
    keyring.available = false; // locked since, say
    // With the keyring refusing, the token goes to the file and usesKeyring turns false. The next
    // token then goes straight to the file without waiting for events.
    store.setToken(QStringLiteral("t1"));
    settle();
    EXPECT_FALSE(store.usesKeyring());
    EXPECT_EQ(file.value, QStringLiteral("t1"));
    store.setToken(QStringLiteral("t2"));
    EXPECT_EQ(file.value, QStringLiteral("t2"));
}

TEST(DeviceTokenStore, ALateKeyringAnswerIsTakenUnlessANewerTokenCame)
{
    {
        FakeSecretStore keyring;
        keyring.secrets.insert(key, QStringLiteral("k1"));
        keyring.holdAnswers = true;
        FileSlot file;
        DeviceTokenStore store(file.access());
        QSignalSpy changed(&store, &DeviceTokenStore::tokenChanged);
        // With a zero wait, load returns before the keyring answers. The token stays empty and
        // isLoaded false until the held answer arrives and emits tokenChanged once.
        store.load(0); // start-up does not wait
        EXPECT_FALSE(store.isLoaded());
        EXPECT_EQ(store.token(), QString());
        keyring.answerPending();
        EXPECT_EQ(store.token(), QStringLiteral("k1"));
        EXPECT_EQ(changed.count(), 1);
    }
    {
        FakeSecretStore keyring;
        keyring.secrets.insert(key, QStringLiteral("old"));
        keyring.holdAnswers = true;
        FileSlot file;
        DeviceTokenStore store(file.access());
        store.load(0);
        // A token set while the read is pending must win. The stale keyring value is dropped, the
        // new token is written over it, and the file stays null.
        store.setToken(QStringLiteral("new")); // the check-in answered first
        while (keyring.pendingCount() > 0)
            keyring.answerPending();
        EXPECT_EQ(store.token(), QStringLiteral("new"));
        EXPECT_EQ(keyring.secrets.value(key), QStringLiteral("new"));
        EXPECT_TRUE(file.value.isNull());
    }
}

TEST(DeviceTokenStore, TheTokenNeverReachesTheLog)
{
    static QStringList lines;
    lines.clear();
    // Enables every orvane.* category and captures all messages, so the fallback report is seen
    // and can be searched for the token text.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
    {
        FakeSecretStore keyring;
        // Both the token loaded from the file and the one set during fallback contain sekrit, so
        // one filter covers both paths.
        FileSlot file {QStringLiteral("sekrit-file")};
        DeviceTokenStore store(file.access());
        store.load(1000);
        settle();
        keyring.available = false;
        store.setToken(QStringLiteral("sekrit-new"));
        settle();
    }
    // Restores the previous handler and clears the filter rules so later tests log normally.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(lines.isEmpty()); // the fallback was reported
    EXPECT_TRUE(lines.filter(QStringLiteral("sekrit")).isEmpty()) << lines.join(u'\n').toStdString();
}
