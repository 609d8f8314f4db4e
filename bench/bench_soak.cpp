// What the wallpaper engine keeps over a long session: two library photos with their pictures in
// the picture folder, set one after the other SETS times (default 40) on a laptop panel and a
// display beside it with notch-free variants on both, as a user clicking two cards does. Prints
// the resident memory after the 10th and the last set and their ratio; a session that keeps
// nothing per set stays near 1. The real program's soak (bench/soak.sh) adds the popover and the
// X11 desktop; this one shows the engine alone, fast enough to run under heaptrack.
// Works in a temporary folder; nothing of the user's is touched.
//   bench_soak [SETS]
#include "BenchPictures.h"
#include "BenchProfile.h"
#include "BenchSandbox.h"
#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "Library.h"
#include "Photo.h"
#include "ProcessMemory.h"
#include "RecordingDesktopPicture.h"
#include "ScreenSource.h"
#include "Shared.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

class BenchScreens final : public ScreenSource
{
public:
    QList<ScreenInfo> screens() const override { return BenchPictures::laptopAndDisplay(); }
};

// VmRSS of this process, in KiB.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QString mib(qint64 kib)
{
    return QString::number(double(kib) / 1024.0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    ProcessMemory::returnLargeBlocks(); // as the program does
    QTemporaryDir sandbox;
    useThrowawayHome(sandbox, true);
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int sets = std::max(10, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 40);

    BenchProfile profile(sandbox);
    if (!profile.ok()) {
        out << "the database did not open: " << profile.error << '\n';
        return 1;
    }
    profile.preferences.setIsMakeTheNotchDisappear(true);
    profile.preferences.setIsEnableOnMacBookScreenOnly(false);
    profile.preferences.setIsSetWallpaperForScreens(true);
    QDir().mkpath(profile.preferences.desktopImageDirectory());
    BenchScreens screens;
    Shared<ScreenSource>::replace(&screens);

    // Two service photos kept in the library, their pictures downloaded before.
    QList<PhotoPtr> photos;
    QRandomGenerator random(11);
    for (const char *id : {"photo-01", "photo-02"}) {
        PhotoPtr photo = Photo::make({.id = QString::fromLatin1(id), .width = 3840, .height = 2160});
        QImage picture = BenchPictures::photograph(QSize(3840, 2160), random);
        BenchPictures::addGrain(picture, random);
        if (!Library::defaultLibrary()->addPhoto(photo) || !picture.save(photo->localFileURL().toLocalFile(), "JPG", 90)) {
            out << "cannot store the test photos\n";
            return 1;
        }
        photos << photo;
    }

    qint64 tenth = 0, last = 0;
    {
        RecordingDesktopPicture desktop;
        DesktopImageManager engine(&desktop);
        for (int n = 1; n <= sets; ++n) {
            QEventLoop loop;
            bool ok = false;
            engine.setDesktopImage(photos.at((n - 1) % 2), true, [&](bool done) {
                ok = done;
                loop.quit();
            });
            loop.exec();
            if (!ok) {
                out << "set " << n << " failed\n";
                return 1;
            }
            Dispatch::waitForWorkers();
            QCoreApplication::processEvents();
            const qint64 now = residentKiB();
            if (qEnvironmentVariableIsSet("ORVANE_SOAK_TRACE"))
                out << "set " << n << ": " << mib(now) << " MiB" << Qt::endl;
            if (n == 10)
                tenth = now;
            last = now;
        }
    }
    Dispatch::waitForWorkers();
    Shared<ScreenSource>::reset();

    out << "engine: resident memory after set 10: " << mib(tenth) << " MiB\n";
    out << "engine: resident memory after set " << sets << ": " << mib(last) << " MiB\n";
    out << "ratio set " << sets << " / set 10: " << QString::number(double(last) / double(tenth), 'f', 3) << '\n';
    return 0;
}
