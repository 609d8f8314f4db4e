#pragma once

#include "DesktopPicture.h"

// A session whose desktop Orvane has no way to reach: a Wayland compositor other than those with
// a backend (GNOME, KDE Plasma, XFCE, sway). The X11 root window that XWayland offers is never
// shown there, so every set fails and says so, naming the desktop.
class UnsupportedDesktopPicture final : public DesktopPicture
{
public:
    // `desktop` as the session names it ("Hyprland", "wayfire"); may be empty.
    explicit UnsupportedDesktopPicture(const QString &desktop);

    QString name() const override { return QStringLiteral("unsupported"); }
    Capabilities capabilities() const override { return {}; }

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override;
    std::optional<QString> readBack(const ScreenInfo &) override { return std::nullopt; }

private:
    QString m_desktop;
};
