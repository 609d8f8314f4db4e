/*
 * Tests the keychain-backed SecretStore on a session bus that has no keyring. read, write and
 * remove report through callbacks bound to a context QObject, and waitUntil keeps waiting until
 * every expected answer has come. One test expects all three operations to end as failures, with
 * the read reporting Unavailable and an error text. The other expects that a callback whose
 * context was destroyed never runs.
 */
#include "KeychainSecretStore.h"
#include "QtPrinters.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

// The test's private session bus has no keyring: every operation must answer, and say so, instead
// of hanging or falling back to a file of its own.
TEST(KeychainSecretStore, WithoutAKeyringEveryOperationAnswersUnavailable)
{
    KeychainSecretStore store(QStringLiteral("com.marrowfen.Orvane.test"));
    QObject context;
    std::optional<SecretStore::ReadResult> read;
    std::optional<bool> wrote, removed;
    // The three requests go out back to back without waiting on one another; the answers are
    // collected in the optionals and checked only after all three have arrived.
    store.read(QStringLiteral("device.token"), &context, [&](const SecretStore::ReadResult &r) { read = r; });
    store.write(QStringLiteral("device.token"), QStringLiteral("secret"), &context, [&](bool ok, const QString &) { wrote = ok; });
    store.remove(QStringLiteral("device.token"), &context, [&](bool ok, const QString &) { removed = ok; });
    ASSERT_TRUE(waitUntil([&] { return read && wrote && removed; }));
    EXPECT_EQ(read->status, SecretStore::Status::Unavailable);
    EXPECT_FALSE(read->error.isEmpty());
    EXPECT_FALSE(*wrote);
    EXPECT_FALSE(*removed);
}

TEST(KeychainSecretStore, AnswersAreDroppedWhenTheContextIsGone)
{
    KeychainSecretStore store(QStringLiteral("com.marrowfen.Orvane.test"));
    bool called = false;
    {
        QObject context;
        // The context is destroyed at the end of this block, before any answer can be processed.
        store.read(QStringLiteral("device.token"), &context, [&](const SecretStore::ReadResult &) { called = true; });
    }
    QObject later;
    bool done = false;
    // Waiting for a later read on a live context gives the dropped answer time to arrive before
    // called is checked.
    store.read(QStringLiteral("device.token"), &later, [&](const SecretStore::ReadResult &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(called);
}
