#pragma once

#include "WorkspaceWatcher.h"
#include "XcbConnection.h"

#include <optional>

class QSocketNotifier;

// Watches the root window's _NET_CURRENT_DESKTOP over a connection of its own, so that Qt's event
// selection on the root window does not matter. A write of the same desktop number is no change.
class X11WorkspaceWatcher : public WorkspaceWatcher
{
    Q_OBJECT
public:
    explicit X11WorkspaceWatcher(QObject *parent = nullptr);
    ~X11WorkspaceWatcher() override;

    bool isValid() const { return m_notifier != nullptr; }
    // The desktop number last seen, none when the property is not set.
    std::optional<quint32> currentDesktop() const { return m_current; }

private:
    void readEvents();
    std::optional<quint32> readCurrentDesktop();

    XcbConnection m_x;
    xcb_atom_t m_atom = XCB_NONE;
    QSocketNotifier *m_notifier = nullptr;
    std::optional<quint32> m_current;
};
