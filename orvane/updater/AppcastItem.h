#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One update offered by the update feed: what it is (version, build) and where its file lies
// (enclosure address, exact length, Ed25519 signature of the whole file).
struct AppcastItem
{
    QString title;
    QString version;  // shown to the user, e.g. "1.2.0"
    QString build;    // compared with our build number, e.g. "120"
    QUrl url;         // absolute, https (or http on a loopback host)
    qint64 length = 0;
    QByteArray signature; // 64 raw bytes

    bool operator==(const AppcastItem &) const = default;
};
