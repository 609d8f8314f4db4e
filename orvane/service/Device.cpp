/*
 * Builds a Device from an answer map, taking each field only when its QVariant holds exactly the
 * requested type.
 */
#include "Device.h"

namespace {
template <typename T>
std::optional<T> member(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // No conversion is tried: a text "true" in a bool field reads as none.
    if (value.typeId() != QMetaType::fromType<T>().id())
        return std::nullopt;
    return value.value<T>();
}
} // namespace

Device::Device(const QVariantMap &d)
    : id(member<QString>(d, QStringLiteral("id")))
    , token(member<QString>(d, QStringLiteral("token")))
    , nvAvl(member<bool>(d, QStringLiteral("nvAvl")))
    , rs(member<bool>(d, QStringLiteral("rs")))
{
}
