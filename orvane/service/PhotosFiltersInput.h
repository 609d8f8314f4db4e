#pragma once

#include "InputField.h"

#include <QJsonObject>
#include <QString>

// The feed filters as an input object: brightness, orientation, resolution. Each field is not
// given (left out), given as none (null) or given a text.
struct PhotosFiltersInput
{
    InputField<QString> bri{};
    InputField<QString> orien{};
    InputField<QString> rez{};

    // The JSON object sent: one member per field that was given (empty when none was).
    QJsonObject graphQLMap() const;
};
