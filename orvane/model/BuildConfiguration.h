#pragma once

#include "EnumText.h"

#include <QHashFunctions>

// Which build of the program runs. Its raw value is its text; only these exact texts name one.
enum class BuildConfiguration {
    Debug,
    Release,
};

template<>
struct EnumTexts<BuildConfiguration>
{
    static constexpr EnumText<BuildConfiguration> table[] = {{BuildConfiguration::Debug, u"debug"},
                                                             {BuildConfiguration::Release, u"release"}};
};

// Hashed by its raw value, its text.
inline size_t qHash(BuildConfiguration value, size_t seed = 0) noexcept
{
    for (const EnumText<BuildConfiguration> &entry : EnumTexts<BuildConfiguration>::table) {
        if (entry.value == value)
            return qHash(entry.text, seed);
    }
    return seed;
}
