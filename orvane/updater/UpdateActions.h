#pragma once

#include <QString>

// The steps of an update that leave the application: relaunching the replaced image and showing
// the user a folder. Tests record them instead.
class UpdateActions
{
public:
    virtual ~UpdateActions() = default;
    // Starts `appImage` once this process has ended, then quits.
    virtual void relaunch(const QString &appImage) = 0;
    virtual void openFolder(const QString &folder) = 0;
};
