#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

// The decoded card thumbnails most recently shown, so that a card scrolled back into view shows
// its picture at once instead of fetching it again behind a placeholder. Bounded by bytes; the
// least recently used pictures go first. Safe to use from any thread (the image loaders fill it
// on theirs, the cards look into it on the GUI thread).
class ThumbnailCache
{
public:
    // The image downloader's memory cache: 300 MiB of decoded pictures.
    static constexpr qint64 defaultLimitBytes = 314'572'800;

    explicit ThumbnailCache(qint64 limitBytes = defaultLimitBytes);

    static ThumbnailCache *shared();

    bool contains(const QString &key) const;
    // A null image when the key is not (or no longer) cached.
    QImage image(const QString &key);
    void insert(const QString &key, const QImage &image);
    void clear();

    qint64 limitBytes() const { return m_limit; }
    qint64 usedBytes() const;

private:
    struct Entry
    {
        QImage image;
        quint64 used = 0;
    };

    void evictOver(qint64 limit);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_limit;
    qint64 m_used = 0;
    quint64 m_clock = 0;
};
