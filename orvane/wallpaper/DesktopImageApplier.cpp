/*
 * Sets one picture per screen and swaps in a notch-free variant for the screens the options pick.
 * apply first plans and writes every variant the screens need through makeVariants. It then walks
 * the screens, and variantFor finds each variant or makes one that was missed. variantPath names
 * the variant files and avoids paths that hold another size or band, both those written into the
 * MadeVariants hash shared between appliers and those this applier has planned in m_variants. A
 * shared cancel flag is read before planning and before each screen.
 */
#include "DesktopImageApplier.h"

#include "DesktopPicture.h"
#include "FileManager.h"
#include "Logging.h"
#include "NotchImage.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <future>

DesktopImageApplier::DesktopImageApplier(DesktopPicture *desktop, Options options, HandOver handOver,
                                         Cancelled cancelled, MadeVariants made)
    : m_desktop(desktop)
    , m_options(std::move(options))
    , m_handOver(std::move(handOver))
    , m_cancelled(std::move(cancelled))
    , m_made(made ? std::move(made) : std::make_shared<QHash<QString, MadeVariant>>())
{
}

bool DesktopImageApplier::wantsVariant(const ScreenInfo &screen) const
{
    // For example, with notch on, a folder set and builtInOnly, a built-in screen gets a variant
    // and an external one does not. An empty folder turns variants off.
    return m_options.notch && !m_options.notchFolder.isEmpty() && (!m_options.builtInOnly || screen.isBuiltIn);
}

DesktopImageApplier::Outcome DesktopImageApplier::apply(const QList<ScreenInfo> &screens, const QStringList &files)
{
    Outcome result;
    // Fails without touching the desktop; a missing screen list is reported in preference to a
    // missing file list.
    if (screens.isEmpty() || files.isEmpty()) {
        result.errors << (screens.isEmpty() ? QStringLiteral("no screen to set") : QStringLiteral("no picture to set"));
        return result;
    }
    // Starts true; any screen that is not set turns it false.
    result.ok = true;
    // All variants are made first, so a picture shared by several screens is read once; variantFor
    // below usually only finds them.
    makeVariants(screens, files);
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const ScreenInfo &screen = screens.at(i);
        // Checked before each screen: screens already set stay set, and only the screen where it
        // stops is reported.
        if (m_cancelled && *m_cancelled) {
            result.ok = false;
            result.errors << screen.id + QStringLiteral(": cancelled");
            break;
        }
        // With three screens and two files, screen 2 gets files[0], the first file, not the last
        // one.
        const QString &picture = i < files.size() ? files.at(i) : files.first();
        if (picture.isEmpty()) {
            result.ok = false;
            result.errors << screen.id + QStringLiteral(": no picture for it; it keeps its own");
            continue;
        }
        QString file = picture;
        if (wantsVariant(screen)) {
            const QString variant = variantFor(picture, screen);
            // An empty path means the variant could not be made, so the screen gets the plain
            // picture.
            if (!variant.isEmpty())
                file = variant;
        }
        // Called even when the desktop then refuses the file.
        if (m_handOver)
            m_handOver(file);
        if (const Result<void> set = m_desktop->set(screen, file); !set) {
            result.ok = false;
            result.errors << screen.id + QStringLiteral(": ") + set.error();
        }
    }
    return result;
}

QString DesktopImageApplier::variantFor(const QString &source, const ScreenInfo &screen)
{
    const QSize size = NotchImage::pixelSize(screen);
    const int band = NotchImage::bandHeight(screen);
    const auto made = [&] {
        return std::find_if(m_variants.cbegin(), m_variants.cend(), [&](const Variant &v) {
            return v.source == source && v.size == size && v.band == band;
        });
    };
    // A miss is made for this screen alone. A variant that failed earlier stays recorded with an
    // empty path, so it is found and not tried again.
    if (made() == m_variants.cend())
        makeVariants({screen}, {source});
    const auto found = made();
    return found == m_variants.cend() ? QString() : found->path;
}

void DesktopImageApplier::makeVariants(const QList<ScreenInfo> &screens, const QStringList &files)
{
    // A cancelled applier plans nothing; apply's loop then stops at its own check.
    if (m_cancelled && *m_cancelled)
        return;
    // Planned screen by screen, so that each variant gets the name it would get made alone.
    struct Job
    {
        qsizetype variant;
        ScreenInfo screen;
    };
    QMap<QString, QList<Job>> jobsBySource;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const ScreenInfo &screen = screens.at(i);
        if (!wantsVariant(screen))
            continue;
        const QString &source = i < files.size() ? files.at(i) : files.first();
        if (source.isEmpty())
            continue;
        const QSize size = NotchImage::pixelSize(screen);
        const int band = NotchImage::bandHeight(screen);
        // Entries with an empty path count as planned too, so a failed variant is not planned
        // again.
        const bool planned = std::any_of(m_variants.cbegin(), m_variants.cend(), [&](const Variant &v) {
            return v.source == source && v.size == size && v.band == band;
        });
        if (planned)
            continue;
        // variantPath runs before this entry is appended, so the entry never counts against its
        // own path.
        Variant variant{source, size, band, variantPath(source, size, band)};
        const QFileInfo target(variant.path);
        // The subfolders of ".notch" are ours to make; ".notch" itself comes with the picture folder.
        const bool folderReady = target.absolutePath() == QDir::cleanPath(m_options.notchFolder)
            || (QDir(m_options.notchFolder).exists() && FileManager::createDirectoryIfNeeded(target.absolutePath()));
        // Appended even when there is no folder, with its path cleared, so that lookups see it as
        // failed.
        m_variants.append(variant);
        if (folderReady) {
            // Stored as an index into m_variants, because the loop below updates that entry after
            // writing. The map keyed by source lets each picture be read once.
            jobsBySource[source].append({m_variants.size() - 1, screen});
        } else {
            qCWarning(lcWallpaper).noquote() << "no notch-free variant of" << source << "for" << screen.id << "- no folder";
            m_variants.last().path.clear();
        }
    }
    // Each picture is read once; its variants are scaled and encoded side by side.
    for (auto it = jobsBySource.cbegin(); it != jobsBySource.cend(); ++it) {
        QList<ScreenInfo> targets;
        for (const Job &job : *it)
            targets << job.screen;
        QString why;
        // Read once for all of its target screens; on failure the image is null and why holds the
        // reason.
        const QImage picture = NotchImage::readFor(it.key(), targets, &why);
        std::vector<std::future<Result<void>>> written;
        for (const Job &job : *it) {
            const QString path = m_variants.at(job.variant).path;
            // The picture is captured by reference. That holds because every future is collected
            // with get() below, before picture goes out of scope.
            written.push_back(std::async(std::launch::async, [&picture, screen = job.screen, path, why]() -> Result<void> {
                if (picture.isNull())
                    return Failure{why};
                return NotchImage::writeFrom(picture, screen, path);
            }));
        }
        // The futures were pushed in job order, so written[j] belongs to it->at(j).
        for (size_t j = 0; j < written.size(); ++j) {
            const Job &job = it->at(qsizetype(j));
            const Result<void> made = written[j].get();
            Variant &variant = m_variants[job.variant];
            if (made) {
                // The cleaned path is recorded with its size and band, so later appliers sharing
                // the hash keep this file for that size.
                m_made->insert(QDir::cleanPath(variant.path), {variant.size, variant.band});
                continue;
            }
            qCWarning(lcWallpaper).noquote() << "no notch-free variant of" << it.key() << "for" << job.screen.id << "-"
                                             << (made.error().isEmpty() ? QStringLiteral("not written") : made.error());
            variant.path.clear();
        }
    }
}

// The first path that holds no variant of another pixel size or band, made by this apply or an
// earlier one: ".notch/<name>", then ".notch/<w>x<h>/<name>", then ".notch/<w>x<h>-<band>/<name>"
// (same pixels but another band: two equal displays, a panel on one only).
QString DesktopImageApplier::variantPath(const QString &source, const QSize &size, int band) const
{
    const QString name = QFileInfo(source).fileName();
    const QDir notch(m_options.notchFolder);
    const QString sized = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // For a.jpg with notch folder /p/.notch, size 2560x1600 and band 64, the candidates are
    // /p/.notch/a.jpg, /p/.notch/2560x1600/a.jpg and /p/.notch/2560x1600-64/a.jpg.
    const QStringList candidates{notch.filePath(name), notch.filePath(sized + u'/' + name),
                                 notch.filePath(sized + QStringLiteral("-%1/").arg(band) + name)};
    // A path is held by another when a written or planned variant there has a different size or
    // band. One with the same size and band is reused.
    const auto heldByAnother = [&](const QString &path) {
        const QString clean = QDir::cleanPath(path);
        const auto made = m_made->constFind(clean);
        if (made != m_made->cend() && (made->size != size || made->band != band))
            return true;
        return std::any_of(m_variants.cbegin(), m_variants.cend(), [&](const Variant &v) {
            return !v.path.isEmpty() && QDir::cleanPath(v.path) == clean && (v.size != size || v.band != band);
        });
    };
    for (const QString &path : candidates) {
        if (!heldByAnother(path))
            return path;
    }
    // When all three candidates are held, the last one is returned all the same.
    return candidates.last();
}
