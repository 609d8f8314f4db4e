/*
 * Points HOME and the XDG folders at subfolders of one temporary folder, and finds the artifacts
 * folder and the source tree from environment variables with built-in fallbacks.
 */
#include "TestSandbox.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace TestSandbox {

namespace {
QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}
} // namespace

void ensure()
{
    // The marker set below makes this run once per process, and child processes inherit it
    // together with the parent's folders.
    if (qEnvironmentVariableIsSet("ORVANE_TEST_SANDBOX"))
        return;
    // Static so the folder outlives this call and is removed only when the process ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvane-test-XXXXXX"));
    const QString root = dir.path();
    const auto set = [&](const char *name, const QString &sub) {
        const QString path = root + sub;
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    };
    set("HOME", QStringLiteral("/home"));
    set("XDG_CONFIG_HOME", QStringLiteral("/home/.config"));
    set("XDG_DATA_HOME", QStringLiteral("/home/.local/share"));
    set("XDG_CACHE_HOME", QStringLiteral("/home/.cache"));
    set("XDG_STATE_HOME", QStringLiteral("/home/.local/state"));
    set("XDG_RUNTIME_DIR", QStringLiteral("/runtime"));
    // The runtime folder is left open to its owner only.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("ORVANE_TEST_SANDBOX", "1");
    // Offscreen unless the caller already chose a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString home()
{
    return env("HOME");
}

QString artifactsDir()
{
    QString dir = env("ORVANE_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/orvane-artifacts");
    QDir().mkpath(dir);
    return dir;
}

QString sourcePath(const QString &relative)
{
    QString root = env("ORVANE_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(ORVANE_SOURCE_DIR);
    return root + u'/' + relative;
}

} // namespace TestSandbox
