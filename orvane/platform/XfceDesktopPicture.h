#pragma once

#include "DesktopPicture.h"

// XFCE: xfdesktop's settings in xfconf, over D-Bus. Each monitor keeps a picture per workspace
// under "/backdrop/screen0/monitor<connector>/workspace<n>/last-image" of the channel
// "xfce4-desktop"; a set writes every workspace of the monitor: those it has settings for, the
// gaps between them and every workspace the window manager keeps (xfwm4's workspace count), so
// that no workspace keeps an older picture. Paths travel as D-Bus string data.
class XfceDesktopPicture final : public DesktopPicture
{
public:
    static constexpr char service[] = "org.xfce.Xfconf";
    static constexpr char path[] = "/org/xfce/Xfconf";
    static constexpr char interface[] = "org.xfce.Xfconf";
    static constexpr char channel[] = "xfce4-desktop";

    QString name() const override { return QStringLiteral("xfce"); }
    Capabilities capabilities() const override
    {
        return Capability::PerScreen | Capability::PerWorkspace | Capability::ReadBack;
    }
    Loader loader() const override { return Loader::GdkPixbuf; }

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override;
    std::optional<QString> readBack(const ScreenInfo &screen) override;
};
