#pragma once

#include "ScreenInfo.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

// What the benchmarks set and import: generated pictures with real work in them for the codecs,
// and the two screens of a laptop with an external display.
namespace BenchPictures {

// A screen at scale 2 (its pixels twice its points).
inline ScreenInfo screen(const char *id, QRectF frame, QRectF visible, bool builtIn)
{
    ScreenInfo s;
    s.id = QString::fromLatin1(id);
    s.frame = frame;
    s.visibleFrame = visible;
    s.backingScale = 2;
    s.pixelSize = (frame.size() * 2).toSize();
    s.isBuiltIn = builtIn;
    s.isMain = builtIn;
    return s;
}

// A built-in panel of 1512 x 982 points with its top bar, and a 1920 x 1080 display beside it.
inline QList<ScreenInfo> laptopAndDisplay()
{
    return {screen("eDP-1", {0, 0, 1512, 982}, {0, 0, 1512, 945}, true),
            screen("HDMI-1", {1512, -98, 1920, 1080}, {1512, -98, 1920, 1055}, false)};
}

// A photograph-like picture: a gradient with a few soft shapes.
inline QImage photograph(const QSize &size, QRandomGenerator &random)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const auto colour = [&] { return QColor::fromHsv(int(random.bounded(360)), 120 + int(random.bounded(100)), 200); };
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, colour());
    sky.setColorAt(1, colour());
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        QColor c = colour();
        c.setAlpha(90);
        painter.setBrush(c);
        painter.setPen(Qt::NoPen);
        const int w = int(random.bounded(size.width() / 2)) + 20;
        painter.drawEllipse(int(random.bounded(size.width())) - w / 2, int(random.bounded(size.height())) - w / 2, w, w);
    }
    return image;
}

// A little grain over every pixel, as a camera's sensor leaves: smooth areas cost the encoder too.
inline void addGrain(QImage &image, QRandomGenerator &random)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(5)) - 2;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace BenchPictures
