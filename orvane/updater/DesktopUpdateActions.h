#pragma once

#include "UpdateActions.h"

// Relaunch through a small waiter that starts the new image when this process is gone (so that
// the new instance does not meet the old one), and folders opened in the file manager.
class DesktopUpdateActions final : public UpdateActions
{
public:
    void relaunch(const QString &appImage) override;
    void openFolder(const QString &folder) override;
};
