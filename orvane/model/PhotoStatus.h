#pragma once

#include "EnumText.h"

// The `status` a photo record holds:
enum class PhotoStatus {
    Other,   // any other text, or none; such a record keeps its own text (Other has none)
    Active,  // shown in the library; what a new record holds
    Pending, // a new photo of the auto-changing set whose picture is not applied yet
};

template<>
struct EnumTexts<PhotoStatus>
{
    static constexpr EnumText<PhotoStatus> table[] = {{PhotoStatus::Active, u"active"}, {PhotoStatus::Pending, u"pending"}};
};

inline PhotoStatus photoStatusFromText(QStringView text)
{
    return enumFromText<PhotoStatus>(text).value_or(PhotoStatus::Other);
}
