#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <optional>

// The channel through which the program was distributed, as the number the service is sent. The
// enumerators' values are those numbers, so values compare and hash as their numbers do.
enum class Distr : qint64 {
    Appstore = 2,
    Directly = 1,
};

constexpr qint64 rawValue(Distr distr)
{
    return qint64(distr);
}

// 1 and 2 name a channel; any other number none.
constexpr std::optional<Distr> distrFromRawValue(qint64 value)
{
    switch (value) {
    case rawValue(Distr::Directly):
        return Distr::Directly;
    case rawValue(Distr::Appstore):
        return Distr::Appstore;
    default:
        return std::nullopt;
    }
}

inline size_t qHash(Distr distr, size_t seed = 0) noexcept
{
    return qHash(rawValue(distr), seed);
}
