#pragma once

#include <QImage>
#include <QString>
#include <optional>

// Decodes the BlurHash texts that come with the service's photos into small placeholder images.
class BlurHash
{
public:
    // An RGB image of width x height pixels (truncated), or none for a hash that is too short or
    // whose length does not match its component counts, or for a size that is not finite and
    // positive. `punch` scales the contrast (1 in every use).
    static std::optional<QImage> decode(const QString &hash, double width, double height, float punch = 1);
};
