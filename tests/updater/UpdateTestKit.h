#pragma once

#include "AppcastItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

#include <sodium.h>

// A signing key pair made for one test, and the pieces of a signed update.
struct TestSigner
{
    TestSigner()
    {
        if (sodium_init() < 0)
            abort();
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }

    QByteArray sign(const QByteArray &bytes) const
    {
        QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return sig;
    }

    // An item offering `bytes`, signed with this key.
    AppcastItem item(const QByteArray &bytes, const QUrl &url, const QString &build = QStringLiteral("999")) const
    {
        AppcastItem i;
        i.build = build;
        i.version = QStringLiteral("9.9.9");
        i.url = url;
        i.length = bytes.size();
        i.signature = sign(bytes);
        return i;
    }

    QByteArray publicKey;
    QByteArray secretKey;
};

inline bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return permissions ? f.setPermissions(permissions) : true;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes that look like an application image of some size.
inline QByteArray imageBytes(char fill, int size = 300'000)
{
    QByteArray b(size, fill);
    b.replace(0, 4, "\x7f" "ELF");
    return b;
}

// An update file that is a small program: asked with `--version` it prints the line orvane prints
// for `version` and `build`, as a release's AppImage does; padded to `size` bytes so that it
// downloads like one. `body` (shell code) answers instead when given.
inline QByteArray programBytes(const QString &version, const QString &build, int size = 300'000,
                               const QByteArray &body = {})
{
    QByteArray b = "#!/bin/sh\n";
    b += body.isEmpty() ? "echo 'orvane " + version.toUtf8() + " (build " + build.toUtf8() + ")'\n" : body;
    b += "exit 0\n#";
    b += QByteArray(std::max<qsizetype>(1, size - b.size() - 1), 'n') + '\n';
    return b;
}

// A Debian package of `package` at `version`, made by dpkg-deb as a release's would be; `extra`
// is added to its control data. Empty when it could not be made.
inline QByteArray debianPackageBytes(const QString &package, const QString &version, const QByteArray &extra = {})
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/DEBIAN"));
    QDir().mkpath(root + QStringLiteral("/usr/bin"));
    const QByteArray control = "Package: " + package.toUtf8() + "\nVersion: " + version.toUtf8()
        + "\nArchitecture: all\nMaintainer: Test <test@example.invalid>\nDescription: a test package\n" + extra;
    if (!writeFile(root + QStringLiteral("/DEBIAN/control"), control)
        || !writeFile(root + QStringLiteral("/usr/bin/orvane"), "#!/bin/sh\nexit 0\n", QFileDevice::ReadOwner | QFileDevice::ExeOwner))
        return {};
    const QString out = dir.filePath(QStringLiteral("package.deb"));
    QProcess build;
    build.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), root, out});
    if (!build.waitForFinished(60'000) || build.exitStatus() != QProcess::NormalExit || build.exitCode() != 0)
        return {};
    return readFile(out);
}
