/*
 * Parses hexadecimal colour text. scanHex reads the leading number; fromHex picks channels by
 * digit count, and fromRgbHex picks them from the low 24 bits.
 */
#include "Color.h"

#include <algorithm>
#include <limits>

quint64 Color::scanHex(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    };
    // "0x" is skipped only when a hex digit follows it. A bare "0x" therefore reads as the single
    // digit 0, and the "x" ends the scan.
    if (i + 2 < text.size() && text.mid(i, 2).compare(u"0x", Qt::CaseInsensitive) == 0
        && digit(text.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int d = digit(text.at(i));
        if (d < 0)
            break;
        // Any value above max >> 4 would lose its top bits on the next shift, so the result
        // becomes the largest value. Digits are still consumed to the end.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        value = (value << 4) | quint64(d);
    }
    return overflow ? std::numeric_limits<quint64>::max() : value;
}

QColor Color::fromHex(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    // Trims everything that is not a letter or digit, so "#fff;" becomes "fff". The digit count
    // below is the count of this trimmed view.
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    const QStringView hex = QStringView(text).mid(begin, end - begin);
    const quint64 v = scanHex(hex);
    int a = 255, r = 0, g = 0, b = 0;
    switch (hex.size()) {
    case 3:
        // Each nibble is multiplied by 17 to fill a byte: "f80" gives 255, 136, 0.
        r = int((v >> 8) * 17);
        g = int(((v >> 4) & 0xF) * 17);
        b = int((v & 0xF) * 17);
        break;
    case 6:
        r = int(v >> 16);
        g = int((v >> 8) & 0xFF);
        b = int(v & 0xFF);
        break;
    case 8:
        // Alpha comes first: "80ff0000" is red at alpha 128.
        a = int(v >> 24);
        r = int((v >> 16) & 0xFF);
        g = int((v >> 8) & 0xFF);
        b = int(v & 0xFF);
        break;
    default:
        break;
    }
    return QColor::fromRgb(r, g, b, a);
}

QColor Color::fromRgbHex(const QString &text, double alpha)
{
    QString hex = text.trimmed().toUpper();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    const quint64 v = scanHex(hex);
    // The masks keep only the last six digits: "#12345678" gives 0x34, 0x56, 0x78. Alpha is
    // clamped to [0, 1].
    return QColor::fromRgbF(float(((v >> 16) & 0xFF) / 255.0), float(((v >> 8) & 0xFF) / 255.0),
                            float((v & 0xFF) / 255.0), float(std::clamp(alpha, 0.0, 1.0)));
}
