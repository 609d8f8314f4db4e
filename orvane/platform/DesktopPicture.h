#pragma once

#include "DesktopFileCopies.h"
#include "Result.h"
#include "ScreenInfo.h"

#include <QFlags>
#include <QMutex>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

// Sets and reads back the desktop picture of one screen, through whatever the running desktop
// offers. The engine calls it from a worker thread, one screen at a time; every backend is safe to
// call from any thread (calls are serialised here).
//
// Every backend refuses a missing or unreadable file, leaving the screen as it was; a file that
// was rewritten under the same path is shown anew when set again; current() returns the exact
// path that set() was given. Paths reach the desktop as escaped data, never as code. A desktop is
// handed only files its own loader decodes: others reach it as converted copies (DesktopFileCopies).
class DesktopPicture
{
public:
    enum class Capability {
        PerScreen = 0x1,    // each screen can show its own picture
        PerWorkspace = 0x2, // each workspace of a screen keeps its own picture
        ReadBack = 0x4,     // current() asks the desktop; without it, it answers from our own sets
    };
    Q_DECLARE_FLAGS(Capabilities, Capability)

    // What reads the files the desktop is handed.
    enum class Loader {
        InProcess, // the backend decodes them itself, with Orvane's own decoders
        GdkPixbuf, // the desktop, through gdk-pixbuf
        Qt5,       // the desktop, through Qt 5 and its image plugins (Plasma)
    };

    virtual ~DesktopPicture() = default;

    // "x11", "gnome", "kde", ...
    virtual QString name() const = 0;
    virtual Capabilities capabilities() const = 0;
    virtual Loader loader() const { return Loader::InProcess; }

    // Sets `file` (an absolute path to a picture) as the screen's desktop picture. On failure the
    // screen keeps its picture and the result says why.
    Result<void> set(const ScreenInfo &screen, const QString &file);

    // The file the screen shows, when known.
    std::optional<QString> current(const ScreenInfo &screen);

    // Fits what the screens show to their layout now (ScreenSource), after the screens moved,
    // changed size, came or went. Only desktops that show one picture across all screens, made
    // for the layout of the set, need it; the others keep each screen's picture themselves.
    // Serialised with set().
    void followLayout();

    // Why the file cannot be handed to a desktop (not an absolute path, missing, not a readable
    // regular file), or an empty text when it can.
    static QString checkFile(const QString &file);

    // The backend for the session: ORVANE_DESKTOP_BACKEND when it names one, else sway when
    // SWAYSOCK is set, else the first desktop of XDG_CURRENT_DESKTOP we know, else the X11 root.
    // A Wayland session with none of those desktops gets "unsupported": XWayland's root window is
    // never shown there.
    static QString backendName(const QProcessEnvironment &env);
    // The desktop's name as the session gives it: XDG_CURRENT_DESKTOP's first entry, else
    // XDG_SESSION_DESKTOP; empty when neither is set.
    static QString sessionDesktop(const QProcessEnvironment &env);
    static QStringList backendNames();
    // A new backend of that name, or nullptr for an unknown name.
    static std::unique_ptr<DesktopPicture> create(const QString &name);

    // The backend chosen from the process environment; made on first use.
    static DesktopPicture *shared();

protected:
    // Called with the file checked (and converted for the desktop's loader) and calls serialised.
    virtual Result<void> apply(const ScreenInfo &screen, const QString &file) = 0;
    virtual std::optional<QString> readBack(const ScreenInfo &screen) = 0;
    // Called with calls serialised.
    virtual Result<void> relayout() { return {}; }

private:
    DesktopFileCopies &copies();

    QMutex m_mutex;
    std::unique_ptr<DesktopFileCopies> m_copies;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DesktopPicture::Capabilities)
