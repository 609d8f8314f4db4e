#pragma once

#include <QString>
#include <QtGlobal>

// The age limit of the views' image disk cache, which QNetworkDiskCache bounds by size only: an
// image stays 60 days from when it was stored. A time after now (the clock was set back) counts
// as old, as in every interval of the program, so that nothing stays for ever.
namespace ImageCacheAge {

constexpr qint64 maximumAgeSeconds = 60 * 24 * 3600;

// Removes the entries of the cache in `cacheDirectory` stored at least maximumAgeSeconds ago on
// the program's clock; returns how many went. Any thread: a cache over the same folder takes a
// removed entry for one never stored.
int removeExpired(const QString &cacheDirectory);

// The same on a worker thread of background priority.
void removeExpiredLater(const QString &cacheDirectory);

} // namespace ImageCacheAge
