#pragma once

#include <QColor>
#include <QString>

// Colours from hexadecimal text, as the service and the views write them ("#222222").
class Color
{
public:
    // A view colour from 3 (RGB), 6 (RRGGBB) or 8 (AARRGGBB) digits, after trimming everything
    // that is not a letter or digit from both ends; any other length gives opaque black.
    static QColor fromHex(const QString &text);

    // A drawing colour from six digits (blanks trimmed, one leading "#" dropped) with the given
    // opacity; only the lowest 24 bits of the number count.
    static QColor fromRgbHex(const QString &text, double alpha);

    // The number at the start of the text (after blanks and an optional "0x"), digits up to the
    // first non-hexadecimal character; 0 when there are none; the largest value on overflow.
    static quint64 scanHex(QStringView text);
};
