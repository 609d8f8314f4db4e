/*
 * Builds a picture's notch-free variant for a screen. readFor() decodes the source once, into a
 * box big enough for every given screen. writeFrom() fits that image to one screen's exact pixel
 * size through resizedToFill(), paints the black band in compose(), and writes the result as HEIF.
 * write() chains the two for a single screen.
 */
#include "NotchImage.h"

#include "ImageFileManager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Measurements in points times a scale land a hair off whole pixels.
constexpr double pixelSlack = 1e-6;
} // namespace

QSize NotchImage::pixelSize(const ScreenInfo &screen)
{
    // The display server's own count where known: a fractional scale times points is a guess.
    if (!screen.pixelSize.isEmpty())
        return screen.pixelSize;
    // For example, a 1512x982 point frame at scale 2 gives 3024x1964.
    return {int(std::lround(screen.frame.width() * screen.backingScale)),
            int(std::lround(screen.frame.height() * screen.backingScale))};
}

int NotchImage::bandHeight(const ScreenInfo &screen)
{
    // y plus height is the top edge, so the difference is the panel's height: frame top 982 and
    // visible top 945 give 37 points, or 74 pixels at scale 2.
    const qreal frameTop = screen.frame.y() + screen.frame.height();
    const qreal visibleTop = screen.visibleFrame.y() + screen.visibleFrame.height();
    qreal points = frameTop - visibleTop;
    // A zero or negative gap falls back to 25 points, which is 50 pixels at scale 2.
    if (points <= 0)
        points = fallbackBandPoints;
    // The slack keeps a product such as 74.0000000001 from rounding up to 75.
    return int(std::ceil(points * screen.backingScale - pixelSlack));
}

QImage NotchImage::resizedToFill(const QImage &image, const QSize &target)
{
    if (image.isNull() || target.isEmpty())
        return {};
    if (image.size() == target)
        return image;
    const QSize scaledSize = ImageFileManager::coveringSize(image.size(), target);
    const QImage scaled = scaledSize == image.size()
        ? image
        : image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.size() == target)
        return scaled;
    const int spareX = scaled.width() - target.width();
    const int spareY = scaled.height() - target.height();
    // The larger half of an odd spare goes to the top: scaled 2269 rows against a target of 1964
    // leave 305, so the crop starts at row 153.
    return scaled.copy(spareX / 2, spareY - spareY / 2, target.width(), target.height());
}

QImage NotchImage::compose(const QImage &picture, const QSize &target, int band)
{
    QImage out = resizedToFill(picture, target);
    if (out.isNull())
        return {};
    // Opaque 32-bit RGB, so QPainter can draw on it. The clamp keeps a negative or oversized band
    // inside the image.
    out = std::move(out).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    painter.fillRect(0, 0, out.width(), std::clamp(band, 0, out.height()), Qt::black);
    return out;
}

Result<void> NotchImage::write(const QString &source, const ScreenInfo &screen, const QString &destination)
{
    QString why;
    const QImage picture = readFor(source, {screen}, &why);
    if (picture.isNull())
        return Failure{why};
    return writeFrom(picture, screen, destination);
}

QImage NotchImage::readFor(const QString &source, const QList<ScreenInfo> &screens, QString *error)
{
    QSize target;
    // Width and height are maximised separately: screens of 1920x1200 and 1200x1920 give
    // 1920x1920. With no screens the target is empty.
    for (const ScreenInfo &screen : screens)
        target = target.expandedTo(pixelSize(screen));
    if (target.isEmpty()) {
        if (error)
            *error = QStringLiteral("the screen has no pixels");
        return {};
    }
    const std::optional<QSizeF> stored = ImageFileManager::pixelSize(source);
    // When the header gives no size, the box is an empty QSize.
    return ImageFileManager::readImage(source, stored ? decodeBox(stored->toSize(), screens) : QSize(), error);
}

QSize NotchImage::decodeBox(const QSize &stored, const QList<ScreenInfo> &screens)
{
    // The header gives the stored size, which an orientation tag may turn, so the box covers
    // every screen in both orientations; the decoder never enlarges.
    QSize box;
    for (const ScreenInfo &screen : screens) {
        const QSize pixels = pixelSize(screen);
        // A screen without pixels adds nothing; if every screen lacks pixels, the box stays empty.
        if (pixels.isEmpty())
            continue;
        // The transposed size covers a 4000x3000 picture that an orientation tag turns to
        // 3000x4000.
        box = box.expandedTo(ImageFileManager::coveringSize(stored, pixels))
                  .expandedTo(ImageFileManager::coveringSize(stored.transposed(), pixels));
    }
    return box;
}

Result<void> NotchImage::writeFrom(const QImage &picture, const ScreenInfo &screen, const QString &destination)
{
    const QSize target = pixelSize(screen);
    // This is checked first so that compose() never gets an empty target.
    if (target.isEmpty())
        return Failure{QStringLiteral("the screen has no pixels")};
    const QImage variant = compose(picture, target, bandHeight(screen));
    if (variant.isNull())
        return Failure{QStringLiteral("the picture cannot be scaled")};
    return ImageFileManager::writeHEIF(variant, destination, ImageFileManager::heifQuality);
}
