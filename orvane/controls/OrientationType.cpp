/*
 * Maps a stored raw number to its orientation case, and gives none for any other number.
 */
#include "OrientationType.h"

std::optional<OrientationType::Value> OrientationType::fromRawValue(int raw)
{
    switch (raw) {
    case Horizontal:
        return Horizontal;
    case Vertical:
        return Vertical;
    default:
        return std::nullopt;
    }
}
