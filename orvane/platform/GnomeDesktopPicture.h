#pragma once

#include "DesktopPicture.h"

// GNOME and its relatives, through GSettings: GNOME and Budgie ("org.gnome.desktop.background",
// "picture-uri" and "picture-uri-dark"), Cinnamon ("org.cinnamon.desktop.background",
// "picture-uri") and MATE ("org.mate.background", "picture-filename", a plain path), each with
// its "picture-options".
//
// These desktops keep one picture for all monitors. When every screen is to show the same file,
// that file is set itself ("zoom"); otherwise one image spanning all monitors is composed (each
// screen's picture filled and cropped into its monitor's rectangle, "spanned") and written
// atomically into the cache folder, never next to the pictures, under a name made of its content:
// the desktop sees a new value and loads it, and never finds a name it showed before with other
// content (GNOME Shell would show what it kept of that). A file rewritten under the value already
// set is shown through such a copy in the cache folder for the same reason. The picture shown
// before is removed once the new value is set. Which file each screen shows is kept in a small
// record beside it, so read-back answers each screen's own file, and the spanned picture is made
// again from it when the screens' layout changes.
class GnomeDesktopPicture final : public DesktopPicture
{
public:
    enum class Flavour { Gnome, Cinnamon, Mate };

    GnomeDesktopPicture(Flavour flavour, const QString &name);

    QString name() const override { return m_name; }
    Capabilities capabilities() const override { return Capability::PerScreen | Capability::ReadBack; }
    Loader loader() const override { return Loader::GdkPixbuf; }

    // The GSettings schema this flavour writes to.
    QString schemaId() const;

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override;
    std::optional<QString> readBack(const ScreenInfo &screen) override;
    Result<void> relayout() override;

private:
    Flavour m_flavour;
    QString m_name;
};
