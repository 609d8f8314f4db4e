#pragma once

#include <QByteArray>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

#include <mutex>

// The views' image downloader: every network manager the QML engine makes keeps a 1000 MiB disk
// cache of downloaded bytes, whose images older than 60 days go when the factory is made (at
// start) and when a manager opens it (see ImageCacheAge), and sends a browser "User-Agent" and
// the pictures' "Accept" header. It asks only for addresses the service may hand out (https, or
// plain http on the base address the user set); any other answers with an error at once.
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 diskCacheBytes = 1'048'576'000; // 1000 MiB

    // The cache lives in `cacheDirectory` ($XDG_CACHE_HOME/orvane/images by default).
    explicit ImageNetworkFactory(const QString &cacheDirectory = defaultCacheDirectory());

    static QString defaultCacheDirectory();
    static QByteArray userAgent();
    // "q=0.9,image/avif,image/webp,*/*", without "image/avif," when no AVIF decoder is available.
    static QByteArray acceptHeader(bool avifDecoder);
    static bool hasAvifDecoder();

    // Called by the engine, possibly on its loader threads.
    QNetworkAccessManager *create(QObject *parent) override;

private:
    QString m_cacheDirectory;
    std::once_flag m_acceptOnce;
    QByteArray m_accept;
};
