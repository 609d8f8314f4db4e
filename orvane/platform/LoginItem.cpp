/*
 * Manages an XDG autostart entry for this program. setEnabled() writes or deletes the .desktop
 * file, and enabled() parses it back rather than keeping a flag in memory. The QML singleton and
 * shared() hand out the same object, so UI changes and enabledChanged go through one instance.
 */
#include "LoginItem.h"

#include "AppPaths.h"
#include "DesktopEntryExec.h"
#include "FileManager.h"
#include "Logging.h"
#include "Shared.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QSaveFile>
#include <QStandardPaths>

LoginItem *LoginItem::shared()
{
    return Shared<LoginItem>::instance([] {
        // The autostart folder under the user's config location, e.g. ~/.config/autostart.
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart";
        return std::make_unique<LoginItem>(dir, launchPath());
    });
}

LoginItem *LoginItem::create(QQmlEngine *, QJSEngine *)
{
    LoginItem *item = shared();
    // The singleton belongs to C++, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(item, QJSEngine::CppOwnership);
    return item;
}

LoginItem::LoginItem(QString autostartDir, QString executable, QObject *parent)
    : QObject(parent)
    , m_dir(std::move(autostartDir))
    , m_executable(std::move(executable))
{
}

QString LoginItem::launchPath()
{
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    // APPIMAGE is used only when it names an existing absolute file; otherwise the running
    // executable is started.
    if (!appImage.isEmpty() && QFileInfo(appImage).isAbsolute() && QFileInfo(appImage).isFile())
        return appImage;
    return FileManager::executablePath();
}

QString LoginItem::entryPath() const
{
    return m_dir + u'/' + QString::fromLatin1(AppPaths::applicationId) + u".desktop";
}

QString LoginItem::entryText() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Orvane\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(DesktopEntryExec::quote({m_executable}));
}

bool LoginItem::enabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inMainGroup = false, startsUs = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only keys inside the [Desktop Entry] group count; other groups are skipped.
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // The autostart rules treat a hidden entry as removed; GNOME also honours its own switch.
        if ((key == u"Hidden" && value == u"true") || (key == u"X-GNOME-Autostart-enabled" && value == u"false"))
            return false;
        if (key == u"Exec") {
            const std::optional<QStringList> args = DesktopEntryExec::parse(value);
            // Only the first argument is compared with the executable; when several Exec lines
            // appear, the last one decides.
            startsUs = args && !args->isEmpty() && args->first() == m_executable;
        }
    }
    return startsUs;
}

bool LoginItem::setEnabled(bool enable)
{
    // The state before the change is kept so that enabledChanged fires only when the file's
    // meaning actually changed.
    const bool before = enabled();
    bool ok = true;
    if (enable) {
        FileError error;
        QSaveFile file(entryPath());
        // The folder is created first, then the text is written through QSaveFile, which replaces
        // the entry only on commit.
        ok = FileManager::createDirectoryIfNeeded(m_dir, true, &error) && file.open(QIODevice::WriteOnly)
             && file.write(entryText().toUtf8()) >= 0 && file.commit();
        if (!ok)
            qCWarning(lcPlatform) << "Could not register the login item:"
                                  << (error.message.isEmpty() ? file.errorString() : error.message);
    } else if (QFile::exists(entryPath())) {
        ok = QFile::remove(entryPath());
        if (!ok)
            qCWarning(lcPlatform) << "Could not remove the login item" << entryPath();
    }
    // The state is read again from disk, so a failed write or removal emits nothing.
    if (enabled() != before)
        emit enabledChanged();
    return ok;
}
