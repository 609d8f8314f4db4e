#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Whether a ButtonView stands its icons and text side by side or stacked (icon above text).
// The raw values are the stored ones: 2 horizontal, 1 vertical.
namespace OrientationType {
Q_NAMESPACE
QML_ELEMENT

enum Value { Horizontal = 2, Vertical = 1 };
Q_ENUM_NS(Value)

// The case of a raw value; none for any other number.
std::optional<Value> fromRawValue(int raw);

} // namespace OrientationType
