#pragma once

#include "ReactionType.h"

#include <QString>

// The service's record of a reaction the device posted about a photo (see ReactionType). Never
// stored. Absent values are null strings.
struct Reaction
{
    QString id{};
    QString type{}; // as answered (enumFromText<ReactionType>() tells which kind)
    QString status{};
    QString deviceId{};
    QString photoId{};
    QString photoUrl{}; // the picture prepared for the screens sent with a ReactionType::Pick
};
