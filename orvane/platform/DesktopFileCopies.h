#pragma once

#include "DesktopFileCopiesRecord.h"
#include "Result.h"

#include <QSet>
#include <QString>

#include <functional>

// Copies of pictures that a desktop's own loader cannot decode (a HEIF notch-free variant, an
// imported AVIF), converted into a format every loader reads. They live in the cache folder,
// never beside the pictures, for as long as a screen shows them, and are removed after; the
// pictures themselves keep their names and formats. Which screen shows which copy of which
// picture is kept in a small record in the cache folder, so that read-back can answer with the
// picture itself across restarts; a copy that no record names (left by a run that ended mid-set)
// is removed at first use. Not thread-safe: its owner serialises the calls.
class DesktopFileCopies
{
public:
    using Decodes = std::function<bool(const QString &file)>;

    // `desktop` names the record ("gnome", "kde", ...).
    explicit DesktopFileCopies(const QString &desktop);

    // The file to hand to the desktop: `file` itself when `decodes` says the desktop reads it,
    // else a converted copy (made now, or the one made before for the same content). Fails when
    // the picture cannot be converted. A HEIF or AVIF picture goes to a desktop's own loader only
    // once it decoded here within the picture limit: that loader has its own libheif, with its own
    // idea of a size limit, and would take up a hostile picture's gigabytes itself.
    Result<QString> handOver(const QString &file, const Decodes &decodes);

    // After a successful set: the screen shows `handed` in place of `file`. Copies that no screen
    // shows any longer are removed.
    void shown(const QString &screenId, const QString &file, const QString &handed);
    // After a failed set: removes `handed` when it is a copy that no screen shows.
    void discard(const QString &handed);

    // The picture a handed file stands for: the original of one of our copies, else the file.
    QString original(const QString &handed);

private:
    using Shown = DesktopFileCopiesRecord::Shown;

    Result<void> decodedWithinLimit(const QString &file);
    void load();
    void removeUnrecorded();
    void save() const;
    bool isShown(const QString &copy) const;
    QString recordFile() const;

    QString m_desktop;
    bool m_loaded = false;
    DesktopFileCopiesRecord::Screens m_screens;
    QSet<QString> m_decodedHeif; // content keys (as the copies' names) of pictures decoded here
};
