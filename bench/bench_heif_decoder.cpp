// What decoding HEIF pictures in the decoder process (orvane-heif-decoder: a child process per
// picture, under its limits) costs beside decoding them in this process with the same code
// (HeifPictureDecoder, the decoder's own), in the same run on the same pictures:
//   - setting a 5120 x 2880 HEIF picture on two screens (a built-in panel 1512 x 982 points and
//     an external display 1920 x 1080 points, both at scale 2) with notch-free variants on both:
//     the picture read once at the size that covers both screens, then each variant composed and
//     HEIF-encoded (NotchImage::readFor, writeFrom); median of 5, the two ways taken in turn;
//   - importing 300 HEIF pictures (mixed sizes up to 3840 x 2160) with their thumbnails: each
//     read at the thumbnail's size and HEIF-encoded on one thread (ImageFileManager::
//     makeThumbnail), as many pictures at once as the machine has cores, as the import does;
//     best of 2, in turn.
// Beside them the decodes alone (the 5K picture at the covering size, and the 300 at the
// thumbnails' sizes), and the engine's own full import of the 300 through the decoder process.
// Prints each figure and the decoder process / in process ratios. Works in a temporary folder.
#include "BenchPictures.h"
#include "BenchProfile.h"
#include "BenchSandbox.h"
#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "FittedSize.h"
#include "HeifCodec.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
#include "HeifPictureDecoder.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "NotchImage.h"
#include "Photo.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "RecordingDesktopPicture.h"
#include "Shared.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {
constexpr int setRuns = 5;
constexpr int importRuns = 2;
constexpr int pictureCount = 300;
constexpr int distinctPictures = 24;

const QList<QSize> sizes{{3840, 2160}, {2560, 1440}, {1920, 1080}, {1280, 800},
                         {1080, 1350}, {3000, 2000}, {2160, 3840}, {800, 600}};

// A photograph with grain: the decoder has real work.
QImage makePicture(const QSize &size, QRandomGenerator &random)
{
    QImage image = BenchPictures::photograph(size, random);
    BenchPictures::addGrain(image, random);
    return image;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same decode as the decoder process's, in this process: the container read and its first
// refusal, then HeifPictureDecoder at `size`.
QImage decodeHere(const QString &path, const QSize &box)
{
    const QByteArray bytes = contents(path);
    const std::optional<QSize> shown = HeifCodec::sizeOfData(bytes);
    if (!shown)
        return {};
    const QSize size = fittedSize(*shown, box);
    QImage image(size, QImage::Format_RGBA8888);
    const HeifPictureDecoder::Outcome outcome = HeifPictureDecoder::decode(
        reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), size.width(), size.height(),
        HeifDecoderLimits::decodingThreads, image.bits(), size_t(image.sizeInBytes()));
    if (!outcome.ok || image.bytesPerLine() < qsizetype(outcome.picture.stride))
        return {};
    switch (outcome.picture.format) {
    case DecoderProtocol::PixelFormat::Rgb888:
        return QImage(image.constBits(), size.width(), size.height(), qsizetype(outcome.picture.stride), QImage::Format_RGB888).copy();
    case DecoderProtocol::PixelFormat::Rgba8888:
        return image;
    case DecoderProtocol::PixelFormat::Rgba8888Premultiplied:
        image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
        return image;
    }
    return {};
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs `work(i)` for i in [0, count) on `threads` threads at once; the milliseconds it took.
double onThreads(int threads, qsizetype count, const std::function<void(qsizetype)> &work)
{
    std::atomic<qsizetype> next = 0;
    QElapsedTimer timer;
    timer.start();
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (qsizetype i; (i = next++) < count;)
                    work(i);
            });
    }
    return msSince(timer);
}

// The pictures: made in `folder` unless they are there from an earlier run.
bool writePictures(const QDir &folder, QTextStream &out)
{
    QRandomGenerator random(11);
    if (!folder.exists(QStringLiteral("big.heic"))) {
        out << "writing the pictures...\n";
        out.flush();
        QDir().mkpath(folder.path());
        if (!ImageFileManager::writeHEIF(makePicture({5120, 2880}, random), folder.filePath(QStringLiteral("big.heic"))))
            return false;
    }
    for (int i = 0; i < distinctPictures; ++i) {
        const QString path = folder.filePath(QStringLiteral("distinct-%1.heic").arg(i));
        if (!QFileInfo::exists(path)
            && !ImageFileManager::writeHEIF(makePicture(sizes.at(i % sizes.size()), random), path))
            return false;
    }
    return true;
}
} // namespace

// bench_heif_decoder [--pictures DIR] [--only set-process|set-here|import-process|import-here]
// DIR keeps the generated pictures for the next run; --only runs that one workload once and
// prints its time (to time whole runs of each from outside).
int main(int argc, char *argv[])
{
    QTemporaryDir sandbox;
    useThrowawayHome(sandbox, true);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments();
    const auto option = [&](const char *name) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 ? arguments.value(at + 1) : QString();
    };
    const QString only = option("--only");
    const QDir pictures(option("--pictures").isEmpty() ? sandbox.filePath(QStringLiteral("pictures")) : option("--pictures"));
    HeifDecoderHost::setExecutable(QStringLiteral(ORVANE_HEIF_DECODER_PATH));
    HeifPictureDecoder::prepare();

    BenchProfile profile(sandbox);
    if (!profile.ok()) {
        out << "cannot open the database: " << profile.error << '\n';
        return 1;
    }
    Preferences &preferences = profile.preferences;
    const QDir folder(preferences.desktopImageDirectory());
    QDir().mkpath(folder.path());
    if (!writePictures(pictures, out)) {
        out << "cannot write the pictures\n";
        return 1;
    }
    const QString big = pictures.filePath(QStringLiteral("big.heic"));
    QStringList files;
    QList<QSize> boxes; // the thumbnails' sizes in pixels
    const int imported = only.startsWith(u"set") ? 0 : pictureCount; // none when only the set runs
    for (int i = 0; i < imported; ++i) {
        const QString path = folder.filePath(QStringLiteral("picture-%1.heic").arg(i, 3, 10, QLatin1Char('0')));
        const QString from = pictures.filePath(QStringLiteral("distinct-%1.heic").arg(i % distinctPictures));
        if (!QFile::copy(from, path)) {
            out << "cannot write " << path << '\n';
            return 1;
        }
        files << path;
        const std::optional<QSize> pixels = HeifCodec::sizeOfData(contents(path));
        const PhotoPtr photo = Photo::make({.id = QStringLiteral("x"), .width = qint64(pixels->width()),
                                            .height = qint64(pixels->height())});
        boxes << (*photo->cardSize() * 2.0).toSize();
    }

    // --- 5K set: the picture read once for both screens, then a variant per screen.
    const QList<ScreenInfo> screens = BenchPictures::laptopAndDisplay();
    const QSize bigSize = HeifCodec::sizeOfData(contents(big)).value_or(QSize());
    const QSize covering = fittedSize(bigSize, NotchImage::decodeBox(bigSize, screens)); // what the engine decodes
    const QString variants = sandbox.filePath(QStringLiteral("variants"));
    QDir().mkpath(variants);
    const auto writeVariants = [&](const QImage &picture) {
        bool ok = !picture.isNull();
        for (const ScreenInfo &screen : screens)
            ok = ok && NotchImage::writeFrom(picture, screen, variants + u'/' + screen.id + u".heic").ok();
        return ok;
    };
    // --- 300 thumbnails, as many at once as there are cores, the two ways in turn.
    const int cores = std::max(1, QThread::idealThreadCount());
    QTemporaryDir thumbs;
    std::atomic<bool> failed = false;
    const auto viaProcess = [&](qsizetype i) {
        if (!ImageFileManager::makeThumbnail(files.at(i), thumbs.filePath(QString::number(i)), QSizeF(boxes.at(i)) / 2.0, 2.0))
            failed = true;
    };
    const auto inProcess = [&](qsizetype i) {
        const QImage thumbnail = decodeHere(files.at(i), boxes.at(i));
        if (thumbnail.isNull()
            || !ImageFileManager::writeHEIF(thumbnail, thumbs.filePath(QString::number(i)), ImageFileManager::heifQuality, 1))
            failed = true;
    };
    if (!only.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        bool ok = false;
        if (only == u"set-process")
            ok = writeVariants(NotchImage::readFor(big, screens));
        else if (only == u"set-here")
            ok = writeVariants(decodeHere(big, covering));
        else if (only == u"import-process")
            ok = (onThreads(cores, files.size(), viaProcess), !failed);
        else if (only == u"import-here")
            ok = (onThreads(cores, files.size(), inProcess), !failed);
        out << only << ": " << qRound(msSince(timer)) << " ms" << (ok ? "" : " (failed)") << '\n';
        return ok ? 0 : 1;
    }

    QList<double> setProcess, setHere, decodeProcess, decodeHereMs;
    QElapsedTimer timer;
    for (int run = 0; run < setRuns; ++run) {
        timer.start();
        const QImage viaProcess = NotchImage::readFor(big, screens);
        decodeProcess << msSince(timer);
        const bool processOk = writeVariants(viaProcess);
        setProcess << msSince(timer);

        timer.start();
        const QImage here = decodeHere(big, covering);
        decodeHereMs << msSince(timer);
        const bool hereOk = writeVariants(here);
        setHere << msSince(timer);
        if (!processOk || !hereOk || here.size() != viaProcess.size()) {
            out << "the 5K picture did not decode the same both ways\n";
            return 1;
        }
    }

    QList<double> importProcess, importHere;
    for (int run = 0; run < importRuns; ++run) {
        importProcess << onThreads(cores, files.size(), viaProcess);
        importHere << onThreads(cores, files.size(), inProcess);
    }
    // The decodes alone, at the thumbnails' sizes.
    const double thumbDecodesProcess = onThreads(cores, files.size(), [&](qsizetype i) {
        if (ImageFileManager::readImage(files.at(i), boxes.at(i)).isNull())
            failed = true;
    });
    const double thumbDecodesHere = onThreads(cores, files.size(), [&](qsizetype i) {
        if (decodeHere(files.at(i), boxes.at(i)).isNull())
            failed = true;
    });
    if (failed) {
        out << "a thumbnail failed\n";
        return 1;
    }

    // --- The engine's own import of the folder, through the decoder process.
    RecordingDesktopPicture desktop;
    DesktopImageManager engine(&desktop);
    const QDir engineThumbs(preferences.desktopImageThumbDirectory());
    timer.start();
    engine.importDesktopImageDirectory();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (engineThumbs.entryList(QDir::Files).size() == pictureCount)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    loop.exec();
    const double engineMs = msSince(timer);
    const bool engineOk = engineThumbs.entryList(QDir::Files).size() == pictureCount;

    const HeifDecoderHost::Counts counts = HeifDecoderHost::shared()->counts();
    const auto best = [](const QList<double> &v) { return *std::min_element(v.begin(), v.end()); };
    const auto ratio = [](double a, double b) { return QString::number(a / b, 'f', 2); };
    const double sp = BenchPictures::median(setProcess), sh = BenchPictures::median(setHere);
    const double dp = BenchPictures::median(decodeProcess), dh = BenchPictures::median(decodeHereMs);
    const double ip = best(importProcess), ih = best(importHere);
    out << "set 5120x2880 HEIF on two screens with notch-free variants, decoder process: " << qRound(sp)
        << " ms (median of " << setRuns << ")\n";
    out << "the same with the decode in process: " << qRound(sh) << " ms\n";
    out << "ratio decoder process / in process (5K set): " << ratio(sp, sh) << '\n';
    out << "  the decode alone at " << covering.width() << 'x' << covering.height() << ": " << qRound(dp)
        << " ms in the decoder process, " << qRound(dh) << " ms in process\n";
    out << "import " << pictureCount << " HEIF pictures with thumbnails, " << cores
        << " at once, decoder process: " << qRound(ip) << " ms, " << QString::number(pictureCount * 1000.0 / ip, 'f', 1)
        << " pictures/s (best of " << importRuns << ")\n";
    out << "the same with the decodes in process: " << qRound(ih) << " ms, "
        << QString::number(pictureCount * 1000.0 / ih, 'f', 1) << " pictures/s\n";
    out << "ratio decoder process / in process (import): " << ratio(ip, ih) << '\n';
    out << "  the decodes alone: " << qRound(thumbDecodesProcess) << " ms in decoder processes, "
        << qRound(thumbDecodesHere) << " ms in process\n";
    out << "the engine's full import through the decoder process: "
        << (engineOk ? QString::number(qRound(engineMs)) + QStringLiteral(" ms") : QStringLiteral("did not finish")) << '\n';
    out << "decoder processes: " << counts.started << " started, " << counts.decoded << " decoded, " << counts.failed
        << " failed\n";
    Dispatch::waitForWorkers();
    return engineOk ? 0 : 1;
}
