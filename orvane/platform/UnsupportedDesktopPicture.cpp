/*
 * Backend for sessions where the picture cannot be set: apply ignores its screen and file and
 * always fails with a message naming the desktop.
 */
#include "UnsupportedDesktopPicture.h"

UnsupportedDesktopPicture::UnsupportedDesktopPicture(const QString &desktop)
    : m_desktop(desktop)
{
}

Result<void> UnsupportedDesktopPicture::apply(const ScreenInfo &, const QString &)
{
    // An empty desktop name falls back to a generic phrase.
    const QString who = m_desktop.isEmpty() ? QStringLiteral("this Wayland session") : m_desktop;
    return Failure{QStringLiteral("%1 offers no way for Orvane to set the desktop picture (a Wayland session "
                            "without a supported desktop: GNOME, KDE Plasma, XFCE, Cinnamon, MATE or sway)")
                       .arg(who)};
}
