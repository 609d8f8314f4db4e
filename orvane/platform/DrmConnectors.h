#pragma once

#include <QList>
#include <QSize>
#include <QString>

// The display connectors the kernel lists in /sys/class/drm ("card0-eDP-1", ...): their name,
// whether something is plugged in and their preferred mode. Under XWayland the screens carry no
// connector name, so this is how the laptop panel is recognised.
class DrmConnectors
{
public:
    struct Connector
    {
        QString name;        // "eDP-1"
        bool connected = false;
        QSize preferredMode; // first line of "modes"; empty when unknown
    };

    explicit DrmConnectors(const QString &root = QStringLiteral("/sys/class/drm"));

    const QList<Connector> &connectors() const { return m_connectors; }

    // True when a connected built-in panel's preferred mode is one of the given sizes (the screen
    // in pixels, or in points when the compositor scales) and no connected external display's
    // preferred mode is, so that two displays of one size never both count as the panel.
    bool isBuiltInSize(const QSize &pixelSize, const QSize &pointSize) const;

private:
    QList<Connector> m_connectors;
};
