#pragma once

#include "DesktopImageApplier.h"
#include "Result.h"
#include "ScreenInfo.h"

#include <QList>
#include <QString>

class DesktopPicture;

// Putting pictures back on screens after something outside the engine changed what a screen
// should show. Both steps run on a worker thread with screen snapshots.
namespace CurrentPictures {

// After a notch option changed: every screen showing a file under `folder` (whole path
// components; a variant in ".notch" counts) gets the plain picture of that name again, and the
// applier makes a variant or not by its options. Screens showing a picture from elsewhere are
// left alone. Answers the errors of the screens that were not set.
QStringList reapplyUnderFolder(DesktopPicture *desktop, const QString &folder, const QList<ScreenInfo> &screens,
                               DesktopImageApplier &applier);

// After the active workspace changed: sets `current` on the main screen unless it shows a file of
// the same name already. No variant is made. Fails with the reason when the desktop refused.
Result<void> restoreOnMainScreen(DesktopPicture *desktop, const ScreenInfo &main, const QString &current);

} // namespace CurrentPictures
