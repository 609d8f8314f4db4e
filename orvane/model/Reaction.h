#pragma once

#include <QString>

// The service's record of a reaction the device posted about a photo: "PICK" when a photo is set
// as the desktop picture, "TRASH" when a library picture is trashed. Never stored. Absent values
// are null strings.
struct Reaction
{
    QString id{};
    QString type{};
    QString status{};
    QString deviceId{};
    QString photoId{};
    QString photoUrl{}; // the picture prepared for the screens sent with a "PICK"
};
