// How the views scale with the amount of data, each figure beside the same work on a small amount
// in the same run (no per-item work may grow with the library or the feed):
//   - the picture library page with 10,000 pictures: made and first drawn, against the 300 ms
//     goal and against a library of 100; then scrolled page by page, each frame drawn; then
//     pictures stored while its top is shown (as an import does), each with the page drawn again;
//   - a feed paged to 2,000 photos, 20 at a time, each page's cards finding their photos: the
//     last ten pages against the first ten.
//   bench_scale --seed FILE COUNT  writes a database FILE holding COUNT library photos (for the
//                                  start-up figure of run.sh) and exits.
// Works in a temporary folder, without network (the cards show their placeholders); nothing of the
// user's is touched.
#include "BenchSandbox.h"
#include "Library.h"
#include "Photo.h"
#include "PhotoCardViewModel.h"
#include "PhotosManager.h"
#include "Preferences.h"
#include "QuickHarness.h"
#include "RealmManager.h"
#include "Shared.h"
#include "ShellPagesServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <sqlite3.h>

namespace {
constexpr int bigLibrary = 10'000;
constexpr int smallLibrary = 100;
constexpr int scrolledPages = 20;
constexpr int addedPictures = 20;
constexpr int feedPhotos = 2'000;
constexpr int feedPage = 20;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

PhotoPtr benchPhoto(int i)
{
    return Photo::make({.id = QStringLiteral("photo-%1").arg(i), .creator = QStringLiteral("Creator %1").arg(i),
                        .color = QStringLiteral("#406080"), .width = 6000, .height = 4000,
                        .heading = QStringLiteral("Heading of photo %1").arg(i)});
}

// Opens (or makes) the database at `path` and installs it; fills the library up to `count`.
std::unique_ptr<RealmManager> openLibrary(const QString &path, int count, QTextStream &out)
{
    RealmManager::OpenResult opened = RealmManager::open(path);
    if (!opened) {
        out << "cannot open the database: " << opened.error() << '\n';
        return {};
    }
    Shared<RealmManager>::replace(opened.value().get());
    // Seeding only: the application's own writes keep their durability.
    sqlite3_exec(opened.value()->handle(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    const LibraryPtr library = Library::defaultLibrary();
    for (int i = int(library->photosCount()); i < count; ++i)
        library->addPhoto(benchPhoto(i));
    sqlite3_exec(opened.value()->handle(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    return std::move(opened).value();
}

struct PageFigures
{
    double openMs = 0;
    double medianFrameMs = 0;
    double worstFrameMs = 0;
    double addedMs = 0;
};

// The library page made, laid out and drawn; then scrolled a page at a time.
PageFigures libraryPage()
{
    PageFigures figures;
    QElapsedTimer timer;
    timer.start();
    QuickHarness ui;
    if (!ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("PicturesView"), {}, QSizeF(280, 630)))
        return figures;
    ui.grab();
    figures.openMs = msSince(timer);
    auto *list = qobject_cast<QQuickItem *>(ui.find(QStringLiteral("list")));
    QList<double> frames;
    for (int page = 1; list && page <= scrolledPages; ++page) {
        timer.restart();
        list->setProperty("contentY", page * 630.0);
        ui.grab();
        frames << msSince(timer);
    }
    if (!frames.isEmpty()) {
        figures.medianFrameMs = median(frames);
        figures.worstFrameMs = *std::max_element(frames.cbegin(), frames.cend());
    }
    // Pictures stored while the top of the page is shown (as an import does), each with the page's
    // update drawn: its new card comes in on top.
    if (list) {
        list->setProperty("contentY", 0.0);
        ui.grab();
    }
    const LibraryPtr library = Library::defaultLibrary();
    QList<double> added;
    for (int i = 0; i < addedPictures; ++i) {
        const PhotoPtr photo = benchPhoto(int(library->photosCount()));
        timer.restart();
        library->addPhoto(photo);
        ui.grab();
        added << msSince(timer);
    }
    figures.addedMs = median(added);
    return figures;
}

// A feed paged to 2,000 photos; each page's cards find their photos. Milliseconds per page.
QList<double> feedPages()
{
    PhotosManager feed(QStringLiteral("bench"));
    QList<double> pages;
    QElapsedTimer timer;
    for (int first = 0; first < feedPhotos; first += feedPage) {
        QList<PhotoPtr> page;
        for (int i = first; i < first + feedPage; ++i)
            page << benchPhoto(i);
        timer.restart();
        feed.photoModel()->append(page);
        for (const PhotoPtr &photo : page) {
            PhotoCardViewModel card;
            card.setFeed(&feed);
            card.setPhotoId(photo->id());
            if (!card.hasPhoto())
                return {};
        }
        pages << msSince(timer);
    }
    return pages;
}

QString ms(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}
} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir sandbox;
    useThrowawayHome(sandbox, true);
    QApplication app(argc, argv);
    QTextStream out(stdout);
    Preferences preferences(sandbox.filePath(QStringLiteral("orvane.conf")));
    preferences.setDesktopImageDirectory(sandbox.filePath(QStringLiteral("Orvane")));
    Shared<Preferences>::replace(&preferences);

    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"--seed") {
        const bool ok = bool(openLibrary(args.at(2), args.at(3).toInt(), out));
        Shared<RealmManager>::reset();
        return ok ? 0 : 1;
    }

    ShellPagesServices pagesServices;
    Shared<PagesServices>::replace(&pagesServices);
    PageFigures small, big;
    {
        auto realm = openLibrary(sandbox.filePath(QStringLiteral("small.realm")), smallLibrary, out);
        if (!realm)
            return 1;
        small = libraryPage();
        Shared<RealmManager>::reset();
    }
    {
        auto realm = openLibrary(sandbox.filePath(QStringLiteral("big.realm")), bigLibrary, out);
        if (!realm)
            return 1;
        big = libraryPage();
        Shared<RealmManager>::reset();
    }
    Shared<PagesServices>::replace(nullptr);
    if (big.openMs <= 0 || small.openMs <= 0) {
        out << "the library page did not load\n";
        return 1;
    }
    const QList<double> pages = feedPages();
    if (pages.size() != feedPhotos / feedPage) {
        out << "a feed card did not find its photo\n";
        return 1;
    }

    out << "library page of " << bigLibrary << " pictures, made and drawn: " << ms(big.openMs) << '\n';
    out << "library page of " << smallLibrary << " pictures, made and drawn: " << ms(small.openMs) << '\n';
    out << "library of " << bigLibrary << ", scrolled " << scrolledPages << " pages, frame: " << ms(big.medianFrameMs)
        << " median, " << ms(big.worstFrameMs) << " worst\n";
    out << "library of " << smallLibrary << ", scrolled " << scrolledPages << " pages, frame: "
        << ms(small.medianFrameMs) << " median, " << ms(small.worstFrameMs) << " worst\n";
    out << "library page of " << bigLibrary << ", a picture stored while open: " << ms(big.addedMs) << '\n';
    out << "library page of " << smallLibrary << ", a picture stored while open: " << ms(small.addedMs) << '\n';
    const double firstPages = median(pages.mid(0, 10));
    const double lastPages = median(pages.mid(pages.size() - 10));
    out << "feed at " << feedPhotos << " photos, a page of " << feedPage << " with its cards: " << ms(lastPages) << '\n';
    out << "feed at its first pages, the same: " << ms(firstPages) << '\n';
    return 0;
}
