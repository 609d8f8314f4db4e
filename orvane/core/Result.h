#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a piece of work gave no result: a readable text for the log or the user (it may be empty, as
// for a cancel). Converts to a Result of any type, so that a function returning Result<T> can say
// `return Failure{why};`.
struct Failure
{
    QString error;
};

// The outcome of work that can fail: either its value or the reason it has none. (C++20 has no
// std::expected.) A Result is made from a value (implicitly) or from a Failure; reading value() of
// a failed one is a programming error and throws std::bad_variant_access.
template <typename T>
class Result
{
public:
    Result(const T &value)
        : m_state(std::in_place_index<0>, value)
    {
    }
    Result(T &&value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Failure failure)
        : m_state(std::in_place_index<1>, std::move(failure.error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }
    T valueOr(T fallback) const & { return ok() ? value() : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

    // Empty for a result that has its value.
    QString error() const { return ok() ? QString() : std::get<1>(m_state); }

    bool operator==(const Result &other) const = default;

private:
    std::variant<T, QString> m_state;
};

// The outcome of work that gives nothing back but can fail.
template <>
class Result<void>
{
public:
    Result() = default;
    Result(Failure failure)
        : m_error(std::move(failure.error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    // Empty for a success.
    QString error() const { return m_error.value_or(QString()); }

    bool operator==(const Result &other) const = default;

private:
    std::optional<QString> m_error;
};
