/*
 * Turns a BlurHash text into an RGB image. Base-83 digits give the component counts, the maximum
 * AC value, one DC colour and quantised AC colours. Each pixel sums cosine basis functions
 * weighted by these colours in linear light, then converts back to sRGB.
 */
#include "BlurHash.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";

int digitOf(QChar c)
{
    // Built once: each ASCII character maps to its position in the alphabet, and every other
    // character maps to -1.
    static const std::array<int, 128> table = [] {
        std::array<int, 128> t {};
        t.fill(-1);
        for (int i = 0; alphabet[i]; ++i)
            t[size_t(alphabet[i])] = i;
        return t;
    }();
    const char16_t u = c.unicode();
    return u < 128 ? table[u] : -1;
}

// Characters outside the alphabet add no digit.
qint64 decode83(QStringView text)
{
    // Each digit shifts the value one base-83 place: digits d1, d2 give d1 * 83 + d2.
    qint64 value = 0;
    for (QChar c : text) {
        const int d = digitOf(c);
        if (d >= 0)
            value = value * 83 + d;
    }
    return value;
}

double sRGBToLinear(qint64 value)
{
    const double v = double(value) / 255;
    // Standard sRGB-to-linear curve: the linear segment applies up to 0.04045, and the 2.4 power
    // curve applies above it.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int linearToSRGB(double value)
{
    const double v = std::clamp(value, 0.0, 1.0);
    if (v <= 0.0031308)
        return int(v * 12.92 * 255 + 0.5);
    // Inverse curve; adding 0.5 before truncation rounds to the nearest byte.
    return int((1.055 * std::pow(v, 1 / 2.4) - 0.055) * 255 + 0.5);
}

double signPow(double value, double exp)
{
    // Raises the magnitude but keeps the sign, so a negative AC component stays negative after
    // squaring.
    return std::copysign(std::pow(std::fabs(value), exp), value);
}

struct Rgb
{
    double r, g, b;
};

} // namespace

std::optional<QImage> BlurHash::decode(const QString &hash, double width, double height, float punch)
{
    if (hash.size() < 6)
        return std::nullopt;
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1
        || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return std::nullopt;
    const QStringView h(hash);
    // Example: a flag of 21 gives numY = 3 and numX = 4, so the text must be 4 + 2 * 12 = 28
    // characters long.
    const qint64 sizeFlag = decode83(h.mid(0, 1));
    const int numY = int(sizeFlag / 9) + 1;
    const int numX = int(sizeFlag % 9) + 1;
    const double maximumValue = double(decode83(h.mid(1, 1)) + 1) / 166;
    if (hash.size() != 4 + 2 * numX * numY)
        return std::nullopt;

    QList<Rgb> colours;
    colours.reserve(numX * numY);
    // Four digits hold a 24-bit colour packed as red, green, blue bytes.
    const qint64 dc = decode83(h.mid(2, 4));
    colours.append({sRGBToLinear(dc >> 16), sRGBToLinear((dc >> 8) & 255), sRGBToLinear(dc & 255)});
    for (int i = 1; i < numX * numY; ++i) {
        const qint64 ac = decode83(h.mid(4 + i * 2, 2));
        const double scale = maximumValue * punch;
        // Two digits hold three base-19 digits. Each maps to (d - 9) / 9 in [-1, 1] and is squared
        // with its sign kept: 18 gives +scale, 9 gives 0, 0 gives -scale.
        colours.append({signPow((double(ac / (19 * 19)) - 9) / 9, 2) * scale,
                        signPow((double((ac / 19) % 19) - 9) / 9, 2) * scale,
                        signPow((double(ac % 19) - 9) / 9, 2) * scale});
    }

    // Sizes are truncated, so 31.9 gives 31 pixels.
    const int w = int(width), ht = int(height);
    QImage image(w, ht, QImage::Format_RGB888);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < ht; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            Rgb sum {0, 0, 0};
            for (int j = 0; j < numY; ++j) {
                for (int i = 0; i < numX; ++i) {
                    // At i = j = 0 the basis is 1, so the DC colour is the base every pixel starts
                    // from.
                    const double basis = std::cos(M_PI * x * i / w) * std::cos(M_PI * y * j / ht);
                    const Rgb &c = colours[i + j * numX];
                    sum.r += c.r * basis;
                    sum.g += c.g * basis;
                    sum.b += c.b * basis;
                }
            }
            line[3 * x] = uchar(linearToSRGB(sum.r));
            line[3 * x + 1] = uchar(linearToSRGB(sum.g));
            line[3 * x + 2] = uchar(linearToSRGB(sum.b));
        }
    }
    return image;
}
