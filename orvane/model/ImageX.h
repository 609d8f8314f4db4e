#pragma once

#include <QImage>
#include <optional>

// Image helpers for the notch-free variants.
class ImageX
{
public:
    // A transparent premultiplied ARGB image of the given size (truncated to whole pixels); none
    // for a size that is not finite or not positive, or when the memory cannot be had.
    static std::optional<QImage> makeBitmapContext(double width, double height);

    // A copy of `base` with `overlay` drawn at its own size over the top-left corner, so that the
    // overlay's top edge lies on the base's top edge; none when either image is null.
    static std::optional<QImage> overlayImage(const QImage &base, const QImage &overlay);
};
