/*
 * Re-applies or restores pictures by asking the desktop what each screen shows and comparing that
 * with the picture folder or the current file.
 */
#include "CurrentPictures.h"

#include "DesktopPicture.h"
#include "PictureFolder.h"

#include <QFileInfo>

namespace CurrentPictures {

QStringList reapplyUnderFolder(DesktopPicture *desktop, const QString &folder, const QList<ScreenInfo> &screens,
                               DesktopImageApplier &applier)
{
    QList<ScreenInfo> kept;
    QStringList files;
    for (const ScreenInfo &screen : screens) {
        const std::optional<QString> shown = desktop->current(screen);
        // A screen whose picture cannot be read back is skipped, like one showing a picture from
        // elsewhere.
        if (!shown || !PictureFolder::contains(folder, *shown))
            continue;
        // Both lists grow in step, so the applier pairs each screen with its own plain picture by
        // index.
        kept << screen;
        files << PictureFolder::plainPicture(folder, *shown);
    }
    // Nothing to set is no error here, though the applier would report an empty list as one.
    if (kept.isEmpty())
        return {};
    return applier.apply(kept, files).errors;
}

Result<void> restoreOnMainScreen(DesktopPicture *desktop, const ScreenInfo &main, const QString &current)
{
    const std::optional<QString> shown = desktop->current(main);
    // Compared by file name only, so a notch-free variant of the same name counts as already
    // shown.
    if (shown && QFileInfo(*shown).fileName() == QFileInfo(current).fileName())
        return {};
    return desktop->set(main, current);
}

} // namespace CurrentPictures
