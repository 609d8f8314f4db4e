#pragma once

#include <optional>
#include <utility>

// A field of a GraphQL input object, in one of three states: not given (left out of the JSON
// object), given as none (sent as null), or given a value.
//   InputField<QString> a;                    // not given
//   InputField<QString> b = std::nullopt;     // null
//   InputField<QString> c = QString("po");    // "po"
template <typename T>
class InputField
{
public:
    InputField() = default;
    InputField(std::nullopt_t) : m_given(true) {}
    InputField(T value) : m_given(true), m_value(std::move(value)) {}
    InputField(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}

    bool isGiven() const { return m_given; }
    const std::optional<T> &value() const { return m_value; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};
