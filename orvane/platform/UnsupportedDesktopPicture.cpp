#include "UnsupportedDesktopPicture.h"

UnsupportedDesktopPicture::UnsupportedDesktopPicture(const QString &desktop)
    : m_desktop(desktop)
{
}

bool UnsupportedDesktopPicture::apply(const ScreenInfo &, const QString &, QString *error)
{
    const QString who = m_desktop.isEmpty() ? QStringLiteral("this Wayland session") : m_desktop;
    *error = QStringLiteral("%1 offers no way for Orvane to set the desktop picture (a Wayland session "
                            "without a supported desktop: GNOME, KDE Plasma, XFCE, Cinnamon, MATE or sway)")
                 .arg(who);
    return false;
}
