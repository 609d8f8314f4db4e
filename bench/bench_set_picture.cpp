// Sets a 5120 x 2880 picture on two screens (a built-in panel 1512 x 982 points and an external
// display 1920 x 1080 points, both at scale 2) with notch-free variants on both, through the
// engine and a recording desktop, and compares it with the bare pipeline on the same machine in
// the same run: decode once, then per screen scale to cover, crop and HEIF-encode. Prints both
// medians and their ratio. Works in a temporary folder; nothing of the user's is touched.
#include "BenchPictures.h"
#include "BenchSandbox.h"
#include "DesktopImageManager.h"
#include "HeifCodec.h"
#include "ImageFileManager.h"
#include "NotchImage.h"
#include "Preferences.h"
#include "RecordingDesktopPicture.h"
#include "Shared.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
constexpr int runs = 3;

// A photograph-like picture: gradients with a little grain, so the encoder has real work.
QImage makePicture()
{
    QImage image(5120, 2880, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 5120, 2880);
    sky.setColorAt(0, QColor(30, 60, 140));
    sky.setColorAt(0.6, QColor(240, 160, 90));
    sky.setColorAt(1, QColor(20, 30, 20));
    painter.fillRect(image.rect(), sky);
    painter.end();
    QRandomGenerator random(7);
    BenchPictures::addGrain(image, random);
    return image;
}
} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir sandbox;
    useThrowawayHome(sandbox, true);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    Preferences preferences(sandbox.filePath(QStringLiteral("orvane.conf")));
    preferences.setDesktopImageDirectory(sandbox.filePath(QStringLiteral("Orvane")));
    preferences.setIsMakeTheNotchDisappear(true);
    preferences.setIsEnableOnMacBookScreenOnly(false);
    Shared<Preferences>::replace(&preferences);

    const QString picture = sandbox.filePath(QStringLiteral("Orvane/big.jpg"));
    if (!makePicture().save(picture, "JPG", 92)) {
        out << "cannot write the test picture\n";
        return 1;
    }
    const QList<ScreenInfo> screens = BenchPictures::laptopAndDisplay();

    RecordingDesktopPicture desktop;
    DesktopImageManager engine(&desktop);
    QList<double> engineMs, bareMs;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        QEventLoop loop;
        bool ok = false;
        timer.start();
        engine.setDesktopImage(picture, screens, [&](bool done, const QString &) {
            ok = done;
            loop.quit();
        });
        loop.exec();
        engineMs << double(timer.nsecsElapsed()) / 1e6;
        if (!ok) {
            out << "the engine did not set the picture\n";
            return 1;
        }

        timer.start();
        QImageReader reader(picture);
        const QImage decoded = reader.read();
        for (const ScreenInfo &screen : screens) {
            const QImage filled = NotchImage::resizedToFill(decoded, NotchImage::pixelSize(screen));
            if (HeifCodec::encode(filled, ImageFileManager::heifQuality).isEmpty()) {
                out << "HEIF encoding failed\n";
                return 1;
            }
        }
        bareMs << double(timer.nsecsElapsed()) / 1e6;
    }

    const double e = BenchPictures::median(engineMs), b = BenchPictures::median(bareMs);
    out << "set 5120x2880 on two screens with notch-free variants: " << qRound(e) << " ms (median of " << runs
        << ")\n";
    out << "bare pipeline (decode + scale + HEIF encode, same screens): " << qRound(b) << " ms\n";
    out << "ratio engine / bare: " << QString::number(e / b, 'f', 2) << '\n';
    return 0;
}
