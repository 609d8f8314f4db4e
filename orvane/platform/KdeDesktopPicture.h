#pragma once

#include "DesktopPicture.h"

// KDE Plasma: a script handed to the shell's evaluateScript over D-Bus sets the "Image" of the
// image wallpaper of every desktop on the screen. Plasma numbers its screens itself and, under
// display scaling, may place them elsewhere than Qt does: the script finds ours by Plasma's own
// screen geometry. The file's URL travels inside the script as an escaped
// string literal.
class KdeDesktopPicture final : public DesktopPicture
{
public:
    static constexpr char service[] = "org.kde.plasmashell";
    static constexpr char path[] = "/PlasmaShell";
    static constexpr char interface[] = "org.kde.PlasmaShell";
    static constexpr char method[] = "evaluateScript";

    QString name() const override { return QStringLiteral("kde"); }
    Capabilities capabilities() const override { return Capability::PerScreen | Capability::ReadBack; }
    Loader loader() const override { return Loader::Qt5; }

    // The text as a JavaScript string literal that no content can end early.
    static QString javaScriptString(const QString &text);

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override;
    std::optional<QString> readBack(const ScreenInfo &screen) override;
};
