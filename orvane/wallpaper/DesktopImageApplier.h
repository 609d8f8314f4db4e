#pragma once

#include "ScreenInfo.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class DesktopPicture;

// One hand-over of pictures to screens, run on a worker thread with screen snapshots: screen by
// screen, the screen's picture (or its notch-free variant, when the notch options taken on the
// GUI thread ask for one) goes to the desktop. The result is true only when every screen was set.
//
// Variants of one picture for screens that need different pixels never share a file: the first
// gets ".notch/<name>", a screen of another pixel size or band ".notch/<width>x<height>/<name>"
// (so every variant keeps the picture's file name, which re-applying and the workspace sync
// compare). Screens with the same needs share the variant made for the first of them. Appliers
// that share `MadeVariants` (those of one engine, which run one after another) also keep each
// other's files: a later one never rewrites a variant that a screen shows at another size.
class DesktopImageApplier
{
public:
    struct Options
    {
        bool notch = false;       // isMakeTheNotchDisappear at the call
        bool builtInOnly = true;  // isEnableOnMacBookScreenOnly at the call
        QString notchFolder;      // desktopImageNotchDirectory at the call (empty: no variants)
    };
    // How a set of screens went: each screen can fail on its own.
    struct Outcome
    {
        bool ok = false;
        QStringList errors; // "<screen>: <reason>" for each screen that was not set
    };
    // Called with the file handed to the desktop, just before each screen is set.
    using HandOver = std::function<void(const QString &file)>;
    using Cancelled = std::shared_ptr<const std::atomic_bool>;
    // The notch-free files made so far, with the pixel size and band each holds.
    struct MadeVariant
    {
        QSize size;
        int band = 0;
    };
    using MadeVariants = std::shared_ptr<QHash<QString, MadeVariant>>;

    DesktopImageApplier(DesktopPicture *desktop, Options options, HandOver handOver = {}, Cancelled cancelled = {},
                        MadeVariants made = {});

    // Screen i gets files[i], or files[0] when there are fewer files; an empty entry leaves its
    // screen as it is (and counts as not set). No screen or no file sets nothing and fails. A
    // cancel stops before the next screen.
    Outcome apply(const QList<ScreenInfo> &screens, const QStringList &files);

    bool wantsVariant(const ScreenInfo &screen) const;

private:
    struct Variant
    {
        QString source;
        QSize size;
        int band;
        QString path; // empty when it could not be made
    };
    QString variantFor(const QString &source, const ScreenInfo &screen);
    // Makes the variants that these screens want and that are not made yet: each picture read
    // once, its variants scaled and encoded in parallel.
    void makeVariants(const QList<ScreenInfo> &screens, const QStringList &files);
    QString variantPath(const QString &source, const QSize &size, int band) const;

    DesktopPicture *m_desktop;
    Options m_options;
    HandOver m_handOver;
    Cancelled m_cancelled;
    MadeVariants m_made;
    QList<Variant> m_variants;
};
