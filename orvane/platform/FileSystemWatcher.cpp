/*
 * Turns folder URLs and flags into a running EventStream: `watch` checks each URL and flag bit,
 * builds the stream as a child of the watcher, creates and starts it, and only then stores it by
 * id in `m_streams`. Every failure comes back as an `Error`, which `text` and
 * `localizedDescription` turn into messages. `unwatch` takes a stream out of the hash before
 * stopping it, and `streamFlagsOf` reads back the flag word a stored stream was made with.
 */
#include "FileSystemWatcher.h"

#include "EventStream.h"
#include "Logging.h"

QString FileSystemWatcher::Error::text() const
{
    switch (kind) {
    case notAFile:
        return u'\'' + url.toString(QUrl::FullyEncoded) + QStringLiteral("' is not a file URL");
    case unsupportedFlags:
        // The rejected bits print in decimal: badFlags 0x40 gives "Unsupported flags, rawValue:
        // 64".
        return QStringLiteral("Unsupported flags, rawValue: %1").arg(badFlags.toInt());
    case couldNotCreateEventStream:
        return QStringLiteral("Could not create the FSEventStream");
    case couldNotStartEventStream:
        return QStringLiteral("Could not start the FSEventStream");
    }
    return {};
}

QString FileSystemWatcher::Error::localizedDescription() const
{
    QString which;
    switch (kind) {
    case notAFile:
        which = QStringLiteral("notAFile(url: %1)").arg(url.toString(QUrl::FullyEncoded));
        break;
    case unsupportedFlags:
        which = QStringLiteral("unsupportedFlags(badFlags: Flags(rawValue: %1))").arg(badFlags.toInt());
        break;
    case couldNotCreateEventStream:
        which = QStringLiteral("couldNotCreateEventStream");
        break;
    case couldNotStartEventStream:
        which = QStringLiteral("couldNotStartEventStream");
        break;
    }
    // Prefixes the case name to `text()`, e.g. "Error.couldNotStartEventStream: Could not start
    // the FSEventStream".
    return u"Error." + which + u": " + text();
}

FileSystemWatcher::FileSystemWatcher(QObject *parent)
    : QObject(parent)
{
}

FileSystemWatcher::~FileSystemWatcher() = default; // the streams are children

std::optional<QUuid> FileSystemWatcher::watch(const QList<QUrl> &urls, Flags flags, double latency, Handler handler,
                                              Error *error)
{
    // The error is written only when the caller passed somewhere to put it; the result is empty
    // either way.
    const auto fail = [&](Error e) -> std::optional<QUuid> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    QStringList paths;
    // One non-file URL rejects the whole call before any stream exists, and that URL is kept in
    // the error.
    for (const QUrl &url : urls) {
        if (url.scheme() != u"file")
            return fail({Error::notAFile, url, {}});
        paths << url.toLocalFile();
    }
    // Only bits inside acceptedFlags (0x21E) pass: fileEvents|watchRoot|0x40 (0x54) fails with
    // badFlags 0x40.
    if (flags.toInt() & ~acceptedFlags)
        return fail({Error::unsupportedFlags, {}, Flags::fromInt(flags.toInt() & ~acceptedFlags)});

    // The caller's bits are ORed with streamFlags (0x21), so fileEvents|watchRoot (0x14) makes a
    // stream of 0x35.
    auto *stream = new EventStream(paths, flags.toInt() | streamFlags, latency, std::move(handler), this);
    // A stream that fails to create or start is deleted at once, so a failed call leaves
    // `m_streams` unchanged.
    if (!stream->create()) {
        delete stream;
        return fail({Error::couldNotCreateEventStream, {}, {}});
    }
    if (!stream->start()) {
        delete stream;
        return fail({Error::couldNotStartEventStream, {}, {}});
    }
    m_streams.insert(stream->id(), stream);

    const QString id = stream->id().toString(QUuid::WithoutBraces).toUpper();
    qCInfo(lcPlatform, "FileSystemWatcher: started watching as %s", qPrintable(id));
    for (const QUrl &url : urls)
        qCInfo(lcPlatform, "FileSystemWatcher: ...%s", qPrintable(url.toString(QUrl::FullyEncoded)));
    return stream->id();
}

std::optional<QUuid> FileSystemWatcher::watch(const QUrl &url, Flags flags, double latency, Handler handler, Error *error)
{
    return watch(QList<QUrl>{url}, flags, latency, std::move(handler), error);
}

void FileSystemWatcher::unwatch(const QUuid &id)
{
    // `take` removes the entry first, so a second `unwatch` with the same id finds nothing and
    // returns.
    EventStream *stream = m_streams.take(id);
    if (!stream)
        return;
    // The handler may be the one ending its own watch: the stream goes once that call returns.
    stream->stop();
    stream->deleteLater();
    qCInfo(lcPlatform, "FileSystemWatcher: stopped watching %s", qPrintable(id.toString(QUuid::WithoutBraces).toUpper()));
}

quint32 FileSystemWatcher::streamFlagsOf(const QUuid &id) const
{
    // An unknown id yields a null pointer from `value`, reported as 0.
    const EventStream *stream = m_streams.value(id);
    return stream ? stream->creationFlags() : 0;
}
