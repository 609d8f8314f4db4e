// Imports a picture folder of 300 generated pictures (mixed sizes up to 3840 x 2160, landscape and
// portrait) through the engine's full import, one picture after another with its thumbnail, and
// compares it with the bare thumbnail pipeline on the same pictures in the same run: decode at the
// reduced size, then HEIF-encode, one picture after another on one thread (and, beside it, the same
// on every core at once). Prints pictures per second for each and the engine / one-thread ratio. Works in a temporary folder; nothing of the user's is touched.
#include "BenchPictures.h"
#include "BenchProfile.h"
#include "BenchSandbox.h"
#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "Photo.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "RecordingDesktopPicture.h"
#include "Shared.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

namespace {
constexpr int pictureCount = 300;

const QList<QSize> sizes{{3840, 2160}, {2560, 1440}, {1920, 1080}, {1280, 800},
                         {1080, 1350}, {3000, 2000}, {2160, 3840}, {800, 600}};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir sandbox;
    useThrowawayHome(sandbox, true);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    BenchProfile profile(sandbox);
    if (!profile.ok()) {
        out << "cannot open the database: " << profile.error << '\n';
        return 1;
    }
    Preferences &preferences = profile.preferences;

    out << "writing " << pictureCount << " pictures...\n";
    out.flush();
    QRandomGenerator random(11);
    QStringList files;
    for (int i = 0; i < pictureCount; ++i) {
        const QSize size = sizes.at(i % sizes.size());
        const QString path = QDir(preferences.desktopImageDirectory()).filePath(QStringLiteral("picture-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!BenchPictures::photograph(size, random).save(path, "JPG", 90)) {
            out << "cannot write " << path << '\n';
            return 1;
        }
        files << path;
    }

    // The engine: the folder listed, then each picture imported with its thumbnail in turn.
    RecordingDesktopPicture desktop;
    DesktopImageManager engine(&desktop);
    const QDir thumbs(preferences.desktopImageThumbDirectory());
    QElapsedTimer timer;
    timer.start();
    engine.importDesktopImageDirectory();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (thumbs.entryList(QDir::Files).size() == pictureCount)
            loop.quit();
    });
    poll.start(10); // finer would take the GUI thread from the import it measures
    loop.exec();
    const double engineSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (Library::defaultLibrary()->photos().size() != pictureCount) {
        out << "the engine imported " << Library::defaultLibrary()->photos().size() << " pictures\n";
        return 1;
    }

    // The bare pipeline on the same pictures, at the same thumbnail sizes and with the same encoder
    // settings (ImageFileManager::makeThumbnail: decode at the reduced size, HEIF-encode on the
    // calling thread alone), first one picture after another on one thread, then on every core at
    // once: the second shows what the machine gives at the moment (other programs running).
    QList<QSizeF> cardSizes;
    for (const QString &file : files) {
        const std::optional<QSizeF> pixels = ImageFileManager::pixelSize(file);
        const PhotoPtr photo = Photo::make({.id = QStringLiteral("x"), .width = qint64(pixels->width()),
                                            .height = qint64(pixels->height())});
        cardSizes << *photo->cardSize();
    }
    QTemporaryDir bareThumbs;
    std::atomic<bool> failed = false;
    const auto bareThumbnail = [&](qsizetype i) {
        if (!ImageFileManager::makeThumbnail(files.at(i), bareThumbs.filePath(QString::number(i)), cardSizes.at(i), 2.0))
            failed = true;
    };
    timer.start();
    for (qsizetype i = 0; i < files.size(); ++i)
        bareThumbnail(i);
    const double bareSeconds = double(timer.nsecsElapsed()) / 1e9;

    const int cores = std::max(1, QThread::idealThreadCount());
    std::atomic<qsizetype> next = 0;
    timer.start();
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < cores; ++t)
            workers.emplace_back([&] {
                for (qsizetype i; (i = next++) < files.size();)
                    bareThumbnail(i);
            });
    }
    const double allCoresSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (failed) {
        out << "a bare thumbnail failed\n";
        return 1;
    }

    out << "full import of " << pictureCount << " pictures with thumbnails: " << QString::number(engineSeconds, 'f', 2)
        << " s, " << QString::number(pictureCount / engineSeconds, 'f', 1) << " pictures/s\n";
    out << "bare pipeline (decode at reduced size + HEIF encode), one thread: " << QString::number(bareSeconds, 'f', 2)
        << " s, " << QString::number(pictureCount / bareSeconds, 'f', 1) << " pictures/s\n";
    out << "all-cores bare pipeline, " << cores << " threads at once: " << QString::number(allCoresSeconds, 'f', 2)
        << " s, " << QString::number(pictureCount / allCoresSeconds, 'f', 1) << " pictures/s\n";
    out << "ratio engine / bare (time): " << QString::number(engineSeconds / bareSeconds, 'f', 2) << '\n';
    Dispatch::waitForWorkers();
    return 0;
}
