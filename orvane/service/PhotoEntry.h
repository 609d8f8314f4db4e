#pragma once

#include "GraphQLObject.h"
#include "Photo.h"

#include <optional>

// Turns a photo of a service answer into an unmanaged Photo. Each member is taken when present and
// of its type, else the field stays empty. An entry that is null, has no text "id", or whose id is
// not one safe file name (ids become file names in the picture folder) gives none, with a log line
// naming its position, so that one bad entry never stops the rest of the answer.
namespace PhotoEntry {

// An entry of a feed page: its own "type", `thumbUrl` from "urls"."thumb".
PhotoPtr fromPage(const std::optional<GraphQLObject> &entry, qsizetype index);
// A random photo: type "random" whatever it says, `thumbUrl` and `wpUrl` from "urls".
PhotoPtr fromRandom(const std::optional<GraphQLObject> &entry, qsizetype index);

} // namespace PhotoEntry
