// Stores 10,000 photos in the picture library the way the application does (one photo at a time,
// each add its own transactions) and runs the library page's query, printing the time per 1,000
// records. Works in a temporary folder; nothing of the user's is touched.
#include "BenchSandbox.h"
#include "Library.h"
#include "Photo.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "Shared.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

int main(int argc, char *argv[])
{
    QTemporaryDir sandbox;
    useThrowawayHome(sandbox, false);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    constexpr int count = 10'000;
    Preferences preferences(sandbox.filePath(QStringLiteral("orvane.conf")));
    Shared<Preferences>::replace(&preferences);
    RealmManager::OpenResult opened = RealmManager::open(sandbox.filePath(QStringLiteral("default.realm")));
    if (!opened) {
        out << opened.error() << '\n';
        return 1;
    }
    Shared<RealmManager>::replace(opened.value().get());

    QList<PhotoPtr> photos;
    for (int i = 0; i < count; ++i) {
        photos << Photo::make({.id = QStringLiteral("photo-%1").arg(i), .type = i % 10 == 0 ? toText(PhotoType::Random) : QString(),
                               .creator = QStringLiteral("Creator %1").arg(i), .width = 6000, .height = 4000,
                               .heading = QStringLiteral("Heading of photo %1").arg(i),
                               .thumbUrl = QStringLiteral("https://photos.invalid/%1/thumb.jpg").arg(i)});
    }
    const LibraryPtr library = Library::defaultLibrary();

    QElapsedTimer timer;
    timer.start();
    library->addPhotos(photos);
    const double insertMs = double(timer.nsecsElapsed()) / 1e6;

    // The library page: active photos that are not of the auto-changing set, newest first.
    constexpr int rounds = 10;
    qsizetype shown = 0;
    timer.restart();
    for (int r = 0; r < rounds; ++r) {
        QList<PhotoPtr> page;
        for (const PhotoPtr &p : library->photos()) {
            if (p->photoStatus() == PhotoStatus::Active && p->photoType() != PhotoType::Random)
                page << p;
        }
        std::reverse(page.begin(), page.end());
        shown = page.size();
    }
    const double queryMs = double(timer.nsecsElapsed()) / 1e6 / rounds;

    out << "library: " << library->photosCount() << " photos stored, " << shown << " on the library page\n";
    out << "insert into the library: " << QString::number(insertMs / count * 1000, 'f', 2) << " ms per 1,000 photos ("
        << QString::number(insertMs, 'f', 0) << " ms in all)\n";
    out << "library page query: " << QString::number(queryMs / count * 1000, 'f', 2) << " ms per 1,000 photos ("
        << QString::number(queryMs, 'f', 1) << " ms per query)\n";
    Shared<RealmManager>::reset();
    Shared<Preferences>::reset();
    return 0;
}
