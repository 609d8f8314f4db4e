/*
 * Does the work that every desktop backend shares. It checks a file, and has DesktopFileCopies
 * convert it when the backend's loader would not decode it. It then passes the result to the
 * backend's apply(), and maps what readBack() reports back to the picture that was set. One mutex
 * covers every call into the backend and into the copies. The static functions pick the backend
 * from the environment and build it.
 */
#include "DesktopPicture.h"

#include "DesktopLoaders.h"
#include "GnomeDesktopPicture.h"
#include "KdeDesktopPicture.h"
#include "Logging.h"
#include "RecordingDesktopPicture.h"
#include "Shared.h"
#include "SwayDesktopPicture.h"
#include "UnsupportedDesktopPicture.h"
#include "X11DesktopPicture.h"
#include "XfceDesktopPicture.h"

#include <QFileInfo>
#include <QFile>

DesktopFileCopies &DesktopPicture::copies()
{
    // Made on first use, always under the caller's lock, and named after the backend, so each
    // desktop has its own record.
    if (!m_copies)
        m_copies = std::make_unique<DesktopFileCopies>(name());
    return *m_copies;
}

Result<void> DesktopPicture::set(const ScreenInfo &screen, const QString &file)
{
    // The file is checked before the lock is taken. A failing check skips straight to the warning
    // and the returned failure.
    QString why = checkFile(file);
    if (why.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        DesktopFileCopies::Decodes decodes;
        if (loader() == Loader::GdkPixbuf)
            decodes = DesktopLoaders::gdkPixbufDecodes;
        else if (loader() == Loader::Qt5)
            decodes = [](const QString &f) { return DesktopLoaders::qt5Decodes(f); };
        const Result<QString> handed = copies().handOver(file, decodes);
        // When no file could be handed over, apply() is not called and the conversion's reason
        // becomes the failure.
        const Result<void> applied = handed ? apply(screen, *handed) : Failure{handed.error()};
        if (applied) {
            // Only a successful set is recorded, so read-back and the removal of copies follow
            // what the screen really shows.
            copies().shown(screen.id, file, *handed);
            return {};
        }
        // A copy made for this failed set is removed unless some screen already shows it; the
        // screen keeps its old picture.
        if (handed)
            copies().discard(*handed);
        why = applied.error();
    }
    qCWarning(lcPlatform).noquote() << name() << "desktop picture not set on" << screen.id << "-" << why;
    return Failure{why};
}

std::optional<QString> DesktopPicture::current(const ScreenInfo &screen)
{
    QMutexLocker lock(&m_mutex);
    const std::optional<QString> shown = readBack(screen);
    if (!shown)
        return shown;
    // A copy that the desktop reports is turned back into the picture it was made from, so
    // current() gives the path that set() got.
    return copies().original(*shown);
}

void DesktopPicture::followLayout()
{
    QMutexLocker lock(&m_mutex);
    // A failed relayout is only logged; the caller gets no result.
    const Result<void> done = relayout();
    if (!done)
        qCWarning(lcPlatform).noquote() << name() << "desktop picture not fitted to the new screen layout -" << done.error();
}

QString DesktopPicture::checkFile(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isAbsolute())
        return QStringLiteral("'%1' is not an absolute path").arg(file);
    if (!info.exists())
        return QStringLiteral("'%1' does not exist").arg(file);
    // Opening tells the truth about permissions (also for root, whom isReadable() flatters).
    // The content is left to whoever decodes it: several desktops read formats Qt cannot.
    QFile probe(file);
    // A folder or another non-regular entry fails before any open is tried. A failed open, for
    // instance one without read permission, gives the same reason.
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
        return QStringLiteral("'%1' is not a readable file").arg(file);
    return {};
}

QStringList DesktopPicture::backendNames()
{
    return {QStringLiteral("x11"),      QStringLiteral("gnome"), QStringLiteral("budgie"),
            QStringLiteral("cinnamon"), QStringLiteral("mate"),  QStringLiteral("kde"),
            QStringLiteral("xfce"),     QStringLiteral("sway"),  QStringLiteral("recording")};
}

QString DesktopPicture::backendName(const QProcessEnvironment &env)
{
    // A forced value must be one of backendNames(), which leaves out "unsupported". An unknown
    // value is warned about, and detection goes on.
    const QString forced = env.value(QStringLiteral("ORVANE_DESKTOP_BACKEND")).trimmed().toLower();
    if (!forced.isEmpty()) {
        if (backendNames().contains(forced))
            return forced;
        qCWarning(lcPlatform).noquote() << "ORVANE_DESKTOP_BACKEND names no backend:" << forced;
    }
    if (!env.value(QStringLiteral("SWAYSOCK")).isEmpty())
        return QStringLiteral("sway");
    // XDG_CURRENT_DESKTOP lists the desktop and what it derives from, most specific first
    // ("Budgie:GNOME", "ubuntu:GNOME", "X-Cinnamon").
    const QStringList desktops = env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    // The first known entry wins. "Budgie:GNOME" gives "budgie"; "ubuntu:GNOME" skips "ubuntu" and
    // gives "gnome".
    for (const QString &raw : desktops) {
        const QString d = raw.trimmed().toLower();
        if (d == u"x-cinnamon" || d == u"cinnamon")
            return QStringLiteral("cinnamon");
        if (d == u"mate")
            return QStringLiteral("mate");
        if (d == u"budgie")
            return QStringLiteral("budgie");
        if (d == u"gnome" || d == u"gnome-classic" || d == u"gnome-flashback" || d == u"unity"
            || d == u"pantheon")
            return QStringLiteral("gnome");
        if (d == u"kde")
            return QStringLiteral("kde");
        if (d == u"xfce")
            return QStringLiteral("xfce");
        if (d == u"sway")
            return QStringLiteral("sway");
    }
    // With no known desktop, a session that says Wayland through either variable gets
    // "unsupported"; only a session with neither falls back to the X11 root.
    if (env.value(QStringLiteral("XDG_SESSION_TYPE")) == u"wayland" || !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return QStringLiteral("unsupported");
    return QStringLiteral("x11");
}

QString DesktopPicture::sessionDesktop(const QProcessEnvironment &env)
{
    const QString current = env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts).value(0);
    // Empty entries are skipped, so ":GNOME" still gives "GNOME". An XDG_CURRENT_DESKTOP that is
    // unset or holds only separators falls back to XDG_SESSION_DESKTOP.
    return (current.isEmpty() ? env.value(QStringLiteral("XDG_SESSION_DESKTOP")) : current).trimmed();
}

std::unique_ptr<DesktopPicture> DesktopPicture::create(const QString &name)
{
    if (name == u"x11")
        return std::make_unique<X11DesktopPicture>();
    if (name == u"gnome" || name == u"budgie")
        return std::make_unique<GnomeDesktopPicture>(GnomeDesktopPicture::Flavour::Gnome, name);
    if (name == u"cinnamon")
        return std::make_unique<GnomeDesktopPicture>(GnomeDesktopPicture::Flavour::Cinnamon, name);
    if (name == u"mate")
        return std::make_unique<GnomeDesktopPicture>(GnomeDesktopPicture::Flavour::Mate, name);
    if (name == u"kde")
        return std::make_unique<KdeDesktopPicture>();
    if (name == u"xfce")
        return std::make_unique<XfceDesktopPicture>();
    if (name == u"sway")
        return std::make_unique<SwayDesktopPicture>();
    if (name == u"recording")
        return std::make_unique<RecordingDesktopPicture>();
    if (name == u"unsupported")
        return std::make_unique<UnsupportedDesktopPicture>(sessionDesktop(QProcessEnvironment::systemEnvironment()));
    return nullptr;
}

DesktopPicture *DesktopPicture::shared()
{
    return Shared<DesktopPicture>::instance([] {
        // Every name backendName() returns is one that create() builds, so the factory never gets
        // nullptr for an unknown name.
        const QString name = backendName(QProcessEnvironment::systemEnvironment());
        qCInfo(lcPlatform).noquote() << "Desktop pictures through the" << name << "backend";
        return create(name);
    });
}
