#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// One value of an enum and the text that stands for it in stored records and in what is sent to
// the service.
template<class E>
struct EnumText
{
    E value;
    QStringView text;
};

// Each such enum specialises this with its one table, `static constexpr EnumText<E> table[]`,
// next to the enum; both conversions below read it, so each text is typed once.
template<class E>
struct EnumTexts;

template<class E>
concept HasEnumTexts = requires { EnumTexts<E>::table; };

// The text of `value`; a null text when the table has none for it.
template<HasEnumTexts E>
QString toText(E value)
{
    for (const EnumText<E> &entry : EnumTexts<E>::table) {
        if (entry.value == value)
            return entry.text.toString();
    }
    return {};
}

// The value whose text is exactly `text` (case and spaces count); none for any other text.
template<HasEnumTexts E>
std::optional<E> enumFromText(QStringView text)
{
    for (const EnumText<E> &entry : EnumTexts<E>::table) {
        if (entry.text == text)
            return entry.value;
    }
    return std::nullopt;
}
