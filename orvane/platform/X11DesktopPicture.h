#pragma once

#include "DesktopPicture.h"

// The desktop picture of a plain X11 session: the root window's background. One root-sized pixmap
// holds every screen's picture, each filled and cropped into its monitor's rectangle; it is
// announced through _XROOTPMAP_ID and ESETROOT_PMAP_ID (so that pseudo-transparent programs and
// the next setter find it) and kept after we disconnect (RetainPermanent). The previous pixmap is
// freed when it was left the same way. The per-screen paths live in a root property of our own,
// together with the pixmap they describe, so that read-back never trusts a stale record. Where a
// desktop program shows a window of its own over the root (LXQt, LXDE, Deepin), a root picture
// would be hidden: the set fails and names that desktop.
class X11DesktopPicture final : public DesktopPicture
{
public:
    static constexpr char picturesProperty[] = "_ORVANE_DESKTOP_PICTURES";

    QString name() const override { return QStringLiteral("x11"); }
    Capabilities capabilities() const override { return Capability::PerScreen | Capability::ReadBack; }

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override;
    std::optional<QString> readBack(const ScreenInfo &screen) override;
};
