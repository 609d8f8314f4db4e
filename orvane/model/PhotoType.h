#pragma once

#include "EnumText.h"

// The kinds of photo that behave differently, by the `type` a photo record holds:
enum class PhotoType {
    Other,   // any other text, or none: a photo of a service feed or of the library. Such a
             // record keeps its own text; Other has no text of its own.
    Random,  // a photo of the auto-changing set
    Locally, // a picture of the picture folder (the user's own file)
};

template<>
struct EnumTexts<PhotoType>
{
    static constexpr EnumText<PhotoType> table[] = {{PhotoType::Random, u"random"}, {PhotoType::Locally, u"locally"}};
};

inline PhotoType photoTypeFromText(QStringView text)
{
    return enumFromText<PhotoType>(text).value_or(PhotoType::Other);
}
