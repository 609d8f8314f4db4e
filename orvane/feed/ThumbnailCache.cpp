/*
 * Holds decoded images by key under one mutex, adding up their bytes against a fixed limit and
 * evicting the least recently used entries when the total goes over. Each lookup through image and
 * each insert stamps the entry with the next value of a shared counter. Eviction repeatedly
 * removes the entry with the smallest stamp until the total fits.
 */
#include "ThumbnailCache.h"

#include "Shared.h"

#include <QMutexLocker>

#include <algorithm>

ThumbnailCache::ThumbnailCache(qint64 limitBytes)
    : m_limit(limitBytes)
{
}

ThumbnailCache *ThumbnailCache::shared()
{
    return Shared<ThumbnailCache>::instance([] { return std::make_unique<ThumbnailCache>(); });
}

bool ThumbnailCache::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(key);
}

QImage ThumbnailCache::image(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return {};
    // Reading moves the entry to most recent, while contains leaves the stamp alone, so probing
    // does not change the eviction order.
    it->used = ++m_clock;
    return it->image;
}

void ThumbnailCache::insert(const QString &key, const QImage &image)
{
    // An image larger than the whole limit is refused at once, because storing it would evict
    // everything and still not fit.
    if (image.isNull() || image.sizeInBytes() > m_limit)
        return;
    QMutexLocker lock(&m_mutex);
    // When a key is replaced, the old image's bytes are taken off first, so m_used stays the sum
    // of the stored images.
    if (const auto it = m_entries.find(key); it != m_entries.end())
        m_used -= it->image.sizeInBytes();
    m_entries.insert(key, Entry{image, ++m_clock});
    m_used += image.sizeInBytes();
    evictOver(m_limit);
}

void ThumbnailCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_used = 0;
}

qint64 ThumbnailCache::usedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_used;
}

void ThumbnailCache::evictOver(qint64 limit)
{
    // Each pass scans for the smallest stamp. For example, stamps 3, 7 and 5 over the limit lose 3
    // first, then 5 if still over. The entry just inserted has the highest stamp and fits the
    // limit alone, so the loop stops before reaching it.
    while (m_used > limit && !m_entries.isEmpty()) {
        const auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                             [](const Entry &a, const Entry &b) { return a.used < b.used; });
        m_used -= oldest->image.sizeInBytes();
        m_entries.erase(oldest);
    }
}
