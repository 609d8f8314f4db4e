#include "QtPrinters.h"
#include "UpdateSettings.h"
#include "UpdateTestKit.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int mode(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// The updater's settings stand in the owner-only settings file under their own keys, in the texts
// earlier versions wrote.
TEST(UpdateSettings, StoresEachSettingUnderItsKeyInTheOwnerOnlyFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orvane.conf"));
    UpdateSettings settings(file);
    EXPECT_FALSE(settings.automaticallyChecks());
    EXPECT_FALSE(settings.automaticallyDownloads());
    EXPECT_EQ(settings.lastCheckAt(), 0);

    const TestSigner signer;
    settings.setPublicKey(signer.publicKey);
    settings.setAutomaticallyChecks(true);
    settings.setAutomaticallyDownloads(true);
    settings.setLastCheckAt(1'734'230'000);

    const QList<QByteArray> lines = contents(file).split('\n');
    const QByteArray expected[] = {
        QByteArrayLiteral("updater.automaticallyChecksForUpdates=true"),
        QByteArrayLiteral("updater.automaticallyDownloadsUpdates=true"),
        QByteArrayLiteral("updater.lastCheckAt=1734230000"),
        QByteArrayLiteral("updater.publicEDKey=\"") + signer.publicKey.toBase64() + '"', // quoted for its '='

    };
    for (const QByteArray &line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << contents(file).toStdString();
    EXPECT_EQ(mode(file), 0600);

    const UpdateSettings later(file);
    EXPECT_EQ(later.publicKey(), signer.publicKey);
    EXPECT_TRUE(later.automaticallyChecks());
    EXPECT_TRUE(later.automaticallyDownloads());
    EXPECT_EQ(later.lastCheckAt(), 1'734'230'000);
}

// Every read opens the file afresh: what another process saved in the meantime counts, and a
// stored key that is not a 32-byte base64 key gives no key at all.
TEST(UpdateSettings, ReadsWhatAnotherWriterSavedAndRefusesAMalformedKey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orvane.conf"));
    const UpdateSettings settings(file);
    EXPECT_FALSE(settings.automaticallyChecks());

    QFile other(file); // another process, past this process's settings cache
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write("[General]\nupdater.automaticallyChecksForUpdates=true\nupdater.publicEDKey=bm90IGEga2V5\n");
    other.close();
    EXPECT_TRUE(settings.automaticallyChecks());
    EXPECT_TRUE(settings.publicKey().isEmpty());

    const TestSigner signer;
    UpdateSettings(file).setPublicKey(signer.publicKey);
    EXPECT_EQ(settings.publicKey(), signer.publicKey);
    UpdateSettings(file).setPublicKey(QByteArray()); // back to the build's key
    EXPECT_FALSE(QSettings(file, QSettings::IniFormat).contains(QStringLiteral("updater.publicEDKey")));
}
