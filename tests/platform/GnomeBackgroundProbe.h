#pragma once

#include "ScreenInfo.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <gtest/gtest.h>

#include <cstdlib>

// What the GNOME desktop tests read back: the file GNOME's "picture-uri" names, colours compared
// with the give of JPEG, and a screen of a snapshot by its name.
namespace GnomeBackgroundProbe {

inline QString picture()
{
    GSettings *settings = g_settings_new("org.gnome.desktop.background");
    gchar *v = g_settings_get_string(settings, "picture-uri");
    const QString out = QUrl::fromEncoded(QByteArray(v)).toLocalFile();
    g_free(v);
    g_object_unref(settings);
    return out;
}

inline bool near(const QColor &a, const QColor &b) // JPEG moves colours a little
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

inline ScreenInfo named(const QList<ScreenInfo> &screens, const char *id)
{
    for (const ScreenInfo &s : screens) {
        if (s.id == QLatin1String(id))
            return s;
    }
    ADD_FAILURE() << "no screen " << id;
    return {};
}

} // namespace GnomeBackgroundProbe
