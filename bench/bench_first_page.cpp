// The popover's first feed page as the application gets it: the lists fetched by ListsManager,
// then the current list's first page by its PhotosManager, until the photos are published. Against
// the fixture service's own answer time for the same two requests (the same bodies posted with a
// bare QNetworkAccessManager), in the same process and run. Prints both medians and their ratio.
// Works in a temporary folder against 127.0.0.1 only.
#include "BenchSandbox.h"
#include "FixtureService.h"
#include "ListsManager.h"
#include "PhotosManagers.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "ServiceAddress.h"
#include "Shared.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {
constexpr int runs = 15;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One run of the application's path; false when no page arrived.
bool applicationFirstPage()
{
    // Fresh managers each run: no throttle stamp, no cached page.
    Shared<PhotosManagers>::reset();
    Shared<ListsManager>::reset();
    ListsManager *lists = ListsManager::shared();
    QEventLoop loop;
    bool ok = false;
    QMetaObject::Connection pageDone;
    QObject::connect(lists, &ListsManager::loadingChanged, &loop, [&] {
        if (lists->loading())
            return;
        PhotosManager *feed = PhotosManagers::shared()->manager(lists->currentListId());
        pageDone = QObject::connect(feed, &PhotosManager::loadingChanged, &loop, [&, feed] {
            if (feed->loading())
                return;
            ok = !feed->photos().isEmpty();
            loop.quit();
        });
        feed->fetch(false);
        if (!feed->loading())
            loop.quit();
    });
    lists->fetchNow();
    loop.exec();
    QObject::disconnect(pageDone);
    return ok;
}

bool barePost(QNetworkAccessManager &http, const QUrl &url, const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = http.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
    reply->deleteLater();
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir sandbox;
    useThrowawayHome(sandbox, false);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    FixtureService service;
    if (!service.start()) {
        out << "cannot start the fixture service\n";
        return 1;
    }
    qputenv(ServiceAddress::environmentVariable, service.baseUrl().toString().toLatin1());
    Preferences preferences(sandbox.filePath(QStringLiteral("orvane.conf")));
    preferences.setDeviceId(QStringLiteral("0123456789abcdef0123456789abcdef"));
    Shared<Preferences>::replace(&preferences);

    QList<double> appMs, bareMs;
    QNetworkAccessManager http;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        service.clearRequests();
        timer.start();
        if (!applicationFirstPage()) {
            out << "the application got no first page\n";
            return 1;
        }
        appMs << msSince(timer);

        // The same two requests, as the application sent them, without the application.
        const QList<FixtureRequest> sent = service.requests();
        const QList<FixtureRequest> lists = service.requests(QStringLiteral("Lists"));
        const QList<FixtureRequest> photos = service.requests(QStringLiteral("Photos"));
        if (lists.isEmpty() || photos.isEmpty()) {
            out << "unexpected requests: " << sent.size() << '\n';
            return 1;
        }
        const QUrl endpoint = service.url(QString::fromLatin1(lists.first().target));
        timer.start();
        if (!barePost(http, endpoint, lists.first().body) || !barePost(http, endpoint, photos.first().body)) {
            out << "the bare requests failed\n";
            return 1;
        }
        bareMs << msSince(timer);
    }

    const double a = median(appMs), b = median(bareMs);
    out << "first feed page (lists + first page, published): " << QString::number(a, 'f', 2) << " ms (median of "
        << runs << ")\n";
    out << "fixture service answer time (the same two requests, bare): " << QString::number(b, 'f', 2) << " ms\n";
    out << "ratio application / service: " << QString::number(a / b, 'f', 2) << '\n';
    Shared<PhotosManagers>::reset();
    Shared<ListsManager>::reset();
    Shared<Preferences>::reset();
    return 0;
}
