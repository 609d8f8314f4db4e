#pragma once

#include "EnumText.h"

// The reactions the device posts about a photo, by the `type` sent to the service. The service
// may answer another text (enumFromText() then gives none).
enum class ReactionType {
    Pick,  // the photo was set as the desktop picture
    Trash, // a library picture was trashed
};

template<>
struct EnumTexts<ReactionType>
{
    static constexpr EnumText<ReactionType> table[] = {{ReactionType::Pick, u"PICK"}, {ReactionType::Trash, u"TRASH"}};
};
