/*
 * Tests FileSystemWatcher, which turns kernel file notifications into batches of Events handed to
 * one handler per watch, together with the FileEventFlags and Event decoding that give each raw
 * flag word its names. The first tests check pure decoding and how refused watches report errors;
 * the rest start real watches on temporary folders, make changes, and poll with waitUntil until
 * the expected flags show up. Batches collects what a watch hands over and merges flags per path,
 * and passMarker writes an outside file and waits until every given watch has it, so a test can
 * assert that something was not reported. Timing tests use ScopedFakeTime to advance latencies by
 * hand, and some count the process's inotify watches from /proc.
 */
#include "QtPrinters.h"
#include "FakeScheduler.h"
#include "FileManager.h"
#include "FileSystemWatcher.h"
#include "ImageFileManager.h"
#include "OwnFileChanges.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using Event = FileSystemWatcher::Event;
using Error = FileSystemWatcher::Error;

namespace {

// Turns any range of items with description() into a QStringList, so whole lists of event or item
// types compare in one EXPECT_EQ.
QStringList descriptions(const auto &items)
{
    QStringList out;
    for (const auto &i : items)
        out << i.description();
    return out;
}

// The log lines written while it lives.
class LogCapture
{
public:
    // Routes every Qt log message into the static list until destruction, which puts the previous
    // handler back; construction does not clear the list, so callers clear it themselves.
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Shared by all instances, so a capture sees lines left over from an earlier one unless it is
    // cleared.
    static inline QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; }
    QtMessageHandler previous;
};

// Collects the batches a watch hands over.
struct Batches
{
    // One entry per handler call, in the order the calls came.
    QList<QList<Event>> batches;
    FileSystemWatcher::Handler handler()
    {
        // The handler captures this, so the Batches must outlive every watch that may still call
        // it.
        return [this](const QList<Event> &events) { batches << events; };
    }
    QList<Event> all() const
    {
        QList<Event> out;
        for (const auto &b : batches)
            out << b;
        return out;
    }
    // The merged flags of every event for the path so far.
    quint32 flagsOf(const QString &path) const
    {
        quint32 f = 0;
        for (const Event &e : all()) {
            // A folder's event URL ends in a slash (as EventDecoding shows), so both spellings of
            // the path are matched.
            if (e.url.toLocalFile() == path || e.url.toLocalFile() == path + u'/')
                f |= e.rawFlags();
        }
        return f;
    }
    // True only when every asked bit has been seen for the path, possibly spread over several
    // events and batches.
    bool has(const QString &path, quint32 flags) const { return (flagsOf(path) & flags) == flags; }
};

void writeFile(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QUrl folderUrl(const QTemporaryDir &dir)
{
    return QUrl::fromLocalFile(dir.path());
}

using F = FileEventFlags;

// A watch of the folder's own items, told when the folder itself goes.
bool watchFolderAlone(FileSystemWatcher &watcher, const QString &root, Batches &got)
{
    // The watch reports file events and changes to the root itself, looks only at the folder's
    // direct items, and hands events over with no latency.
    return watcher
        .watch(QUrl::fromLocalFile(root),
               FileSystemWatcher::fileEvents | FileSystemWatcher::watchRoot | FileSystemWatcher::directItemsOnly, 0,
               got.handler())
        .has_value();
}

// Writes a file of someone else's into the folder and waits until every watch has it: they have
// then had every event that came before.
QString passMarker(const QTemporaryDir &dir, const QList<Batches *> &watches)
{
    // The count persists across calls and tests, so each marker has a new name and can never be
    // mistaken for an earlier one.
    static int count = 0;
    const QString marker = dir.filePath(QStringLiteral("marker%1").arg(++count));
    writeFile(marker);
    const bool seen = waitUntil([&] {
        // Waits until each listed watch has seen the marker modified, meaning its write reached
        // all of them.
        return std::all_of(watches.cbegin(), watches.cend(), [&](const Batches *b) { return b->has(marker, F::ItemModified); });
    });
    // EXPECT rather than ASSERT, so the caller still runs its checks and reports what did arrive.
    EXPECT_TRUE(seen);
    return marker;
}

} // namespace

TEST(FileSystemWatcher, FlagDescriptions)
{
    // Zero describes as None, while bits that have no name add nothing, so a word made only of
    // them describes as an empty string; the last case sets every bit up to 0x7fffff and shows the
    // names joined by commas in one fixed order.
    const struct { quint32 raw; const char *text; } cases[] = {
        {0, "None"},
        {0x100 | 0x10000, "ItemCreated,ItemIsFile"},
        {0x20000, "ItemIsDirectory"},
        {0x40000 | 0x800, "ItemRenamed,ItemIsSymLink"},
        {0x80000 | 0x200000 | 0x100000 | 0x1, "MustScanSubDirs,ItemIsHardLink,ItemIsLastHardLink,OwnEvent"},
        {0x400000, ""},
        {0x800000 | 0x80000000, ""},
        {0x7fffff,
         "MustScanSubDirs,UserDropped,KernelDropped,EventIdsWrapped,HistoryDone,RootChanged,Mount,Unmount,"
         "ItemCreated,ItemRemoved,ItemInodeMetaMod,ItemRenamed,ItemModified,ItemFinderInfoMod,ItemChangeOwner,"
         "ItemXattrMod,ItemIsFile,ItemIsDirectory,ItemIsSymLink,ItemIsHardLink,ItemIsLastHardLink,OwnEvent"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileEventFlags{c.raw}.description(), QLatin1String(c.text)) << std::hex << c.raw;
}

TEST(FileSystemWatcher, EventDecoding)
{
    // Several bits fold into one event type with boolean details, some bits produce no type on
    // their own, and item types are decoded separately from event types; the 0x1000 bit shows up
    // as ownerChanged in one case and rootChanged in another, so its name depends on the bits
    // around it.
    const struct { quint32 raw; QStringList events, items; } cases[] = {
        {0, {}, {}},
        {0x1, {QStringLiteral(".mustRescan(userDropped: false, kernelDropped: false)")}, {}},
        {0x1 | 0x2 | 0x4, {QStringLiteral(".mustRescan(userDropped: true, kernelDropped: true)")}, {}},
        {0x8 | 0x10, {}, {}},
        {0x400 | 0x8000, {QStringLiteral(".metadataModified(inode: true, finder: false, xAttributes: true)")}, {}},
        {0x2000, {QStringLiteral(".metadataModified(inode: false, finder: true, xAttributes: false)")}, {}},
        {0x4000 | 0x400000, {QStringLiteral(".cloned"), QStringLiteral(".ownerChanged")}, {}},
        {0x1000 | 0x800 | 0x200 | 0x100 | 0x80 | 0x40 | 0x20,
         {QStringLiteral(".rootChanged"), QStringLiteral(".mounted"), QStringLiteral(".unmounted"), QStringLiteral(".created"), QStringLiteral(".removed"), QStringLiteral(".renamed"), QStringLiteral(".modified")}, {}},
        {0x4000 | 0x400 | 0x1000, {QStringLiteral(".modified"), QStringLiteral(".metadataModified(inode: true, finder: false, xAttributes: false)"), QStringLiteral(".ownerChanged")}, {}},
        {0x70000, {}, {QStringLiteral(".file"), QStringLiteral(".directory"), QStringLiteral(".symbolicLink")}},
        {0x100000 | 0x10000, {}, {QStringLiteral(".file"), QStringLiteral(".hardLink(isLastHardLink: false)")}},
        {0x300000, {}, {QStringLiteral(".hardLink(isLastHardLink: true)")}},
        {0x200000, {}, {}},
    };
    for (const auto &c : cases) {
        const Event e = Event::make(QStringLiteral("/tmp/x"), c.raw);
        EXPECT_EQ(descriptions(e.eventTypes()), c.events) << std::hex << c.raw;
        EXPECT_EQ(descriptions(e.itemTypes()), c.items) << std::hex << c.raw;
        EXPECT_EQ(e.isOurOwnEvent(), false);
    }
    // The own-event bit alone sets isOurOwnEvent; every case in the table above leaves it false.
    EXPECT_TRUE(Event::make(QStringLiteral("/tmp/x"), 0x80000).isOurOwnEvent());
    // A directory item's URL gets a trailing slash and a file's does not.
    EXPECT_EQ(Event::make(QStringLiteral("/tmp/x"), 0x20000).url, QUrl(QStringLiteral("file:///tmp/x/")));
    EXPECT_EQ(Event::make(QStringLiteral("/tmp/x"), 0x10000).url, QUrl(QStringLiteral("file:///tmp/x")));
}

TEST(FileSystemWatcher, EventDescription)
{
    // The raw value is printed in decimal: 0x100 + 0x10000 = 256 + 65536 = 65792; the URL is
    // percent-encoded, so the space becomes %20.
    EXPECT_EQ(Event::make(QStringLiteral("/tmp/a b.png"), 0x100 | 0x10000).description(),
              QStringLiteral("Event(rawFlags: 65792 [ItemCreated,ItemIsFile])\n"
                             "      url: file:///tmp/a%20b.png\n"
                             "      eventTypes: [.created]\n"
                             "      itemTypes: [.file]\n"
                             "      isOurOwnEvent: false"));
    EXPECT_EQ(Event::make(QStringLiteral("/tmp/d"), 0x20000 | 0x80000 | 0x400 | 0x1).description(),
              QStringLiteral("Event(rawFlags: 656385 [MustScanSubDirs,ItemInodeMetaMod,ItemIsDirectory,OwnEvent])\n"
                             "      url: file:///tmp/d/\n"
                             "      eventTypes: [.mustRescan(userDropped: false, kernelDropped: false), "
                             ".metadataModified(inode: true, finder: false, xAttributes: false)]\n"
                             "      itemTypes: [.directory]\n"
                             "      isOurOwnEvent: true"));
}

TEST(FileSystemWatcher, RefusedWatchesRegisterAndLogNothing)
{
    QTemporaryDir dir;
    const QUrl web(QStringLiteral("https://example.invalid/pictures"));
    const QUrl bare(QStringLiteral("pictures"));
    // The first case mixes a file URL, a web URL and a bare path with unsupported flags and still
    // fails with notAFile naming the web URL, so URLs are checked before flags and the first bad
    // one is reported; the fourth shows only the unsupported bits (0x100) are carried, and the
    // last shows one missing folder fails the whole watch even beside a valid one.
    const struct { QList<QUrl> urls; quint32 flags; Error error; const char *text, *description; } cases[] = {
        {{folderUrl(dir), web, bare}, 0x21, {Error::notAFile, web, {}},
         "'https://example.invalid/pictures' is not a file URL",
         "Error.notAFile(url: https://example.invalid/pictures): 'https://example.invalid/pictures' is not a file URL"},
        {{bare}, 0x10, {Error::notAFile, bare, {}}, "'pictures' is not a file URL", nullptr},
        {{folderUrl(dir)}, 0x21, {Error::unsupportedFlags, {}, FileSystemWatcher::Flags::fromInt(33)},
         "Unsupported flags, rawValue: 33",
         "Error.unsupportedFlags(badFlags: Flags(rawValue: 33)): Unsupported flags, rawValue: 33"},
        {{folderUrl(dir)}, 0x14 | 0x100, {Error::unsupportedFlags, {}, FileSystemWatcher::Flags::fromInt(0x100)},
         "Unsupported flags, rawValue: 256", nullptr},
        {{folderUrl(dir), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing")))}, 0x10, {Error::couldNotStartEventStream, {}, {}},
         "Could not start the FSEventStream",
         "Error.couldNotStartEventStream: Could not start the FSEventStream"},
    };
    FileSystemWatcher watcher;
    for (const auto &c : cases) {
        LogCapture log;
        LogCapture::lines.clear();
        Error error;
        bool called = false;
        EXPECT_EQ(watcher.watch(c.urls, FileSystemWatcher::Flags::fromInt(c.flags), 0, [&](auto &) { called = true; }, &error),
                  std::nullopt);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.text(), QLatin1String(c.text));
        if (c.description) {
            EXPECT_EQ(error.localizedDescription(), QLatin1String(c.description));
        }
        // A refused watch registers nothing and writes no log line.
        EXPECT_TRUE(watcher.watches().isEmpty());
        EXPECT_TRUE(LogCapture::lines.isEmpty()) << LogCapture::lines.join(u'\n').toStdString();
    }
    EXPECT_EQ((Error{Error::couldNotCreateEventStream, {}, {}}).text(), QStringLiteral("Could not create the FSEventStream"));
}

TEST(FileSystemWatcher, WatchAndUnwatchAreLogged)
{
    QTemporaryDir a, b;
    FileSystemWatcher watcher;
    LogCapture log;
    LogCapture::lines.clear();
    // Two folders in one call share a single watch id.
    const auto id = watcher.watch({folderUrl(a), folderUrl(b)}, FileSystemWatcher::watchRoot | FileSystemWatcher::fileEvents, 0,
                                  [](auto &) {});
    ASSERT_TRUE(id);
    EXPECT_EQ(watcher.streamFlagsOf(*id), 0x35u);
    EXPECT_EQ(watcher.watches(), QList<QUuid>{*id});
    const QString idText = id->toString(QUuid::WithoutBraces).toUpper();
    // Starting logs the id in upper case without braces, then one line per watched URL in the
    // order given.
    EXPECT_EQ(LogCapture::lines, (QStringList{u"FileSystemWatcher: started watching as " + idText,
                                              u"FileSystemWatcher: ..." + folderUrl(a).toString(),
                                              u"FileSystemWatcher: ..." + folderUrl(b).toString()}));
    LogCapture::lines.clear();
    watcher.unwatch(*id);
    // Unwatching an id that is already gone does nothing and logs nothing.
    watcher.unwatch(*id);
    EXPECT_EQ(LogCapture::lines, QStringList{u"FileSystemWatcher: stopped watching " + idText});
    EXPECT_TRUE(watcher.watches().isEmpty());
}

TEST(FileSystemWatcher, ReportsCreateRenameAndDelete)
{
    QTemporaryDir dir;
    FileSystemWatcher watcher;
    Batches got;
    ASSERT_TRUE(watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents, 0, got.handler()));
    const QString a = dir.filePath(QStringLiteral("a.png")), b = dir.filePath(QStringLiteral("b.png"));

    writeFile(a);
    // Creating and writing a.png arrive merged under one path, marked as a file.
    ASSERT_TRUE(waitUntil([&] { return got.has(a, F::ItemCreated | F::ItemModified | F::ItemIsFile); }));
    ASSERT_TRUE(QFile::rename(a, b));
    // A rename is reported under both the old and the new name.
    ASSERT_TRUE(waitUntil([&] { return got.has(a, F::ItemRenamed) && got.has(b, F::ItemRenamed | F::ItemIsFile); }));
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(waitUntil([&] { return got.has(b, F::ItemRemoved); }));
    // No event here carries the directory bit or the own-event bit, since only files changed and
    // the test, not the program, made the changes.
    for (const Event &e : got.all())
        EXPECT_EQ(e.flags.intersects(F::ItemIsDir | F::OwnEvent), false) << e.description().toStdString();
}

TEST(FileSystemWatcher, FoldersMadeLaterAreWatchedToo)
{
    QTemporaryDir dir;
    FileSystemWatcher watcher;
    Batches got;
    ASSERT_TRUE(watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents, 0, got.handler()));

    const QString sub = dir.filePath(QStringLiteral("sub")), deep = dir.filePath(QStringLiteral("sub/deeper"));
    ASSERT_TRUE(QDir().mkpath(deep));
    // mkpath makes sub and sub/deeper in one go; a file created in deeper being reported shows
    // folders made under a watch are watched as well.
    ASSERT_TRUE(waitUntil([&] { return got.has(sub, F::ItemCreated | F::ItemIsDir); }));
    writeFile(deep + u"/late.jpg");
    ASSERT_TRUE(waitUntil([&] { return got.has(deep + u"/late.jpg", F::ItemCreated | F::ItemIsFile); }));

    // A folder filled elsewhere and moved in: its contents are reported and watched.
    QTemporaryDir outside(dir.path() + u"/../outside-XXXXXX");
    // The folder is filled beside the watched one, before the rename, so its contents exist before
    // the watch can see them.
    writeFile(outside.filePath(QStringLiteral("inside.png")));
    const QString moved = dir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(outside.path(), moved));
    // A folder moved in is reported as renamed, and what it already held is reported as created.
    ASSERT_TRUE(waitUntil([&] { return got.has(moved, F::ItemRenamed | F::ItemIsDir)
                                       && got.has(moved + u"/inside.png", F::ItemCreated | F::ItemIsFile); }));
    writeFile(moved + u"/after.png");
    ASSERT_TRUE(waitUntil([&] { return got.has(moved + u"/after.png", F::ItemCreated); }));
    const QList<Event> events = got.all();
    const auto dirEvent = std::find_if(events.begin(), events.end(), [&](const Event &e) { return e.rawFlags() & F::ItemIsDir; });
    ASSERT_NE(dirEvent, events.end());
    // The first directory event's URL ends in a slash, as Event::make gives folders.
    EXPECT_TRUE(dirEvent->url.path().endsWith(u'/'));
}

TEST(FileSystemWatcher, WithoutFileEventsOnlyTheChangedFolderIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    FileSystemWatcher watcher;
    Batches got;
    // With no flags, the event names the folder holding the change, sub here, and carries no flag
    // bits.
    ASSERT_TRUE(watcher.watch(folderUrl(dir), {}, 0, got.handler()));
    writeFile(dir.filePath(QStringLiteral("sub/a.png")));
    ASSERT_TRUE(waitUntil([&] { return !got.batches.isEmpty(); }));
    EXPECT_EQ(got.all().first().url, QUrl::fromLocalFile(dir.filePath(QStringLiteral("sub"))));
    EXPECT_EQ(got.all().first().rawFlags(), 0u);
}

TEST(FileSystemWatcher, BatchesFollowTheLatency)
{
    ScopedFakeTime time;
    QTemporaryDir dir;
    FileSystemWatcher watcher;
    Batches got;
    // The latency is in seconds; the fake scheduler advances in milliseconds, so 1999 ms must
    // deliver nothing and the next 1 ms exactly one batch.
    ASSERT_TRUE(watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents, 2.0, got.handler()));
    writeFile(dir.filePath(QStringLiteral("a.png")));
    writeFile(dir.filePath(QStringLiteral("b.png")));
    // A single pending timer after two writes shows both changes wait for the same delivery.
    ASSERT_TRUE(waitUntil([&] { return time.scheduler().pendingCount() == 1; }));
    time.scheduler().advance(1999);
    EXPECT_TRUE(got.batches.isEmpty());
    time.scheduler().advance(1);
    ASSERT_EQ(got.batches.size(), 1);
    // One entry per path, its flags merged.
    ASSERT_EQ(got.batches[0].size(), 2);
    // The first entry holds the created, modified and file bits of one path, merged into a single
    // event.
    EXPECT_EQ(got.batches[0][0].rawFlags(), quint32(F::ItemCreated | F::ItemModified | F::ItemIsFile));
}

TEST(FileSystemWatcher, NoDeferHandsOverTheFirstEventAtOnce)
{
    ScopedFakeTime time;
    QTemporaryDir dir;
    FileSystemWatcher watcher;
    Batches got;
    // With noDefer the first change is handed over at once and only later ones wait out the
    // 1-second latency.
    ASSERT_TRUE(watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents | FileSystemWatcher::noDefer, 1.0, got.handler()));
    writeFile(dir.filePath(QStringLiteral("first.png")));
    ASSERT_TRUE(waitUntil([&] { return got.has(dir.filePath(QStringLiteral("first.png")), F::ItemModified); }));
    const qsizetype atOnce = got.batches.size();
    writeFile(dir.filePath(QStringLiteral("second.png")));
    // A second watch with no latency, whose report shows the kernel has passed on events written
    // before it.
    QTemporaryDir sync; // a second, unrelated watch tells when the kernel has passed the write on
    Batches marker;
    ASSERT_TRUE(watcher.watch(folderUrl(sync), FileSystemWatcher::fileEvents, 0, marker.handler()));
    writeFile(sync.filePath(QStringLiteral("m")));
    ASSERT_TRUE(waitUntil([&] { return !marker.batches.isEmpty(); }));
    // Lets any queued delivery for the first watch run before checking that second.png is still
    // held back.
    QCoreApplication::processEvents();
    EXPECT_FALSE(got.has(dir.filePath(QStringLiteral("second.png")), F::ItemCreated)) << "deferred until the latency ends";
    // After the full 1000 ms, second.png arrives in exactly one further batch.
    time.scheduler().advance(1000);
    EXPECT_TRUE(got.has(dir.filePath(QStringLiteral("second.png")), F::ItemCreated | F::ItemModified));
    EXPECT_EQ(got.batches.size(), atOnce + 1);
}

TEST(FileSystemWatcher, WatchRootReportsTheFolderGoing)
{
    QTemporaryDir parent;
    const QString root = parent.filePath(QStringLiteral("watched"));
    ASSERT_TRUE(QDir().mkdir(root));
    FileSystemWatcher watcher;
    Batches withRoot, withoutRoot;
    ASSERT_TRUE(watcher.watch(QUrl::fromLocalFile(root), FileSystemWatcher::fileEvents | FileSystemWatcher::watchRoot, 0,
                              withRoot.handler()));
    // The same folder watched without watchRoot must not be told the root changed.
    ASSERT_TRUE(watcher.watch(QUrl::fromLocalFile(root), FileSystemWatcher::fileEvents, 0, withoutRoot.handler()));
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return withRoot.has(root, F::RootChanged); }));
    EXPECT_EQ(withoutRoot.flagsOf(root) & F::RootChanged, 0u);
}

TEST(FileSystemWatcher, AHandlerMayEndItsOwnWatch)
{
    QTemporaryDir dir;
    FileSystemWatcher watcher;
    int calls = 0;
    std::optional<QUuid> id;
    // The handler ends its own watch while it is being called; id is captured by reference, so it
    // holds the value assigned once watch returns.
    id = watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents, 0, [&](const QList<Event> &) {
        ++calls;
        watcher.unwatch(*id);
    });
    ASSERT_TRUE(id);
    writeFile(dir.filePath(QStringLiteral("a.png")));
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    writeFile(dir.filePath(QStringLiteral("b.png")));
    QTemporaryDir other; // as above: proof that later writes had their chance to arrive
    Batches marker;
    ASSERT_TRUE(watcher.watch(folderUrl(other), FileSystemWatcher::fileEvents, 0, marker.handler()));
    writeFile(other.filePath(QStringLiteral("m")));
    ASSERT_TRUE(waitUntil([&] { return !marker.batches.isEmpty(); }));
    // The write of b.png after the handler's unwatch produces no second call.
    EXPECT_EQ(calls, 1);
}

namespace {

// The inotify watches this process holds, from the kernel's own account.
int inotifyWatchCount()
{
    // Every process descriptor is read; only an inotify descriptor's fdinfo has lines beginning
    // "inotify wd:", one per watch, and entries that cannot be opened are skipped.
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fdinfo"));
    for (const QString &fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            count += line.startsWith("inotify wd:") ? 1 : 0;
    }
    return count;
}

} // namespace

// A large tree below the folder costs one watch with `directItemsOnly`, and what happens inside
// the subfolders is not reported; without it every folder of the tree is watched.
TEST(FileSystemWatcher, DirectItemsOnlyWatchesTheFolderAlone)
{
    QTemporaryDir dir;
    // Forty year folders, each with a month folder inside, give 80 folders below the root: 81
    // watches with the root when the whole tree is watched.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("year%1/month").arg(i))));
    const struct { FileSystemWatcher::Flags flags; int watches; bool subfolderReported; } cases[] = {
        {FileSystemWatcher::fileEvents | FileSystemWatcher::directItemsOnly, 1, false},
        {FileSystemWatcher::fileEvents, 81, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags.toInt());
        // The count is taken before the watch, so watches held elsewhere in the process do not
        // change the difference.
        const int before = inotifyWatchCount();
        FileSystemWatcher watcher;
        Batches got;
        ASSERT_TRUE(watcher.watch(folderUrl(dir), c.flags, 0, got.handler()));
        EXPECT_EQ(inotifyWatchCount() - before, c.watches);

        const QString deep = dir.filePath(QStringLiteral("year3/month/deep.jpg")), top = dir.filePath(QStringLiteral("top.jpg"));
        writeFile(deep);
        writeFile(top);
        ASSERT_TRUE(waitUntil([&] { return got.has(top, F::ItemCreated | F::ItemModified); }));
        if (c.subfolderReported) {
            ASSERT_TRUE(waitUntil([&] { return got.has(deep, F::ItemCreated); }));
        } else {
            // Checked once top.jpg, written after deep.jpg, has arrived.
            EXPECT_EQ(got.flagsOf(deep), 0u);
        }
        // A folder made later gets no watch of its own either.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("later")));
        ASSERT_TRUE(waitUntil([&] { return got.has(dir.filePath(QStringLiteral("later")), F::ItemCreated | F::ItemIsDir); }));
        // The new folder adds a watch only when the whole tree is watched.
        EXPECT_EQ(inotifyWatchCount() - before, c.watches + (c.subfolderReported ? 1 : 0));
        // Clean-up leaves the same tree for the next case; the watcher goes out of scope at the
        // end of the iteration.
        ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("later"))).removeRecursively());
        QFile::remove(deep);
        QFile::remove(top);
    }
}

// Watches follow the path: a watched folder that goes away (deleted, moved off, or deleted with
// the folder above it) is watched again once a folder of its path is there, and what that folder
// already holds is reported. Both the going and the coming are "RootChanged".
TEST(FileSystemWatcher, AFolderThatComesBackIsWatchedAgain)
{
    // Three ways the watched folder can go, each followed below by the same return.
    const struct
    {
        const char *label;
        std::function<void(const QString &root)> remove;
    } cases[] = {
        {"deleted", [](const QString &root) { ASSERT_TRUE(QDir(root).removeRecursively()); }},
        {"moved off", [](const QString &root) { ASSERT_TRUE(QDir().rename(root, root + u".old")); }},
        {"deleted with its parent",
         [](const QString &root) { ASSERT_TRUE(QDir(QFileInfo(root).absolutePath()).removeRecursively()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir top;
        const QString root = top.filePath(QStringLiteral("parent/watched"));
        ASSERT_TRUE(QDir().mkpath(root));
        // Counted before watching, for the check at the end that only the folder's own watch
        // remains.
        const int before = inotifyWatchCount();
        FileSystemWatcher watcher;
        Batches got;
        ASSERT_TRUE(watchFolderAlone(watcher, root, got));
        const auto rootChanges = [&] {
            const QList<Event> events = got.all();
            return std::count_if(events.cbegin(), events.cend(), [&](const Event &e) {
                // cleanPath drops the trailing slash of a folder URL so it compares equal to root.
                return e.flags.contains(F::RootChanged) && QDir::cleanPath(e.url.toLocalFile()) == root;
            });
        };
        c.remove(root);
        ASSERT_TRUE(waitUntil([&] { return rootChanges() == 1; }));
        // What the old folder sees afterwards is none of this watch's business (a watch that
        // followed it would report it under the watched path).
        if (QFileInfo::exists(root + u".old")) {
            writeFile(root + u".old/stray.jpg");
        }

        // Made elsewhere with a picture in it, then moved into place.
        const QString staging = top.filePath(QStringLiteral("staging"));
        // The replacement folder is filled before it is moved into place, so the watch must report
        // what it already holds.
        ASSERT_TRUE(QDir().mkpath(staging));
        writeFile(staging + u"/inside.jpg");
        // In the parent case the parent must be made again before the rename can put the folder
        // back.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root).absolutePath()));
        ASSERT_TRUE(QDir().rename(staging, root));
        // The return counts as a second RootChanged, and the picture already inside is reported as
        // created.
        ASSERT_TRUE(waitUntil([&] { return rootChanges() == 2 && got.has(root + u"/inside.jpg", F::ItemCreated); }));
        writeFile(root + u"/after.jpg");
        ASSERT_TRUE(waitUntil([&] { return got.has(root + u"/after.jpg", F::ItemCreated | F::ItemModified); }));
        EXPECT_EQ(got.flagsOf(root + u"/stray.jpg"), 0u);
        // Once the folder is back, any waits set on the folders above it are expected to be
        // released, leaving one watch.
        EXPECT_EQ(inotifyWatchCount() - before, 1) << "the waits on the folders above end";
    }
}

// inotify says nothing of who made a change: the program's own changes are the ones it wrote
// down (OwnFileChanges), whichever writer made them. Their events are marked, and a watch with
// `ignoreSelf` is not told of them; a change by anyone else, even of a file the program has just
// written, is not the program's.
TEST(FileSystemWatcher, OwnChangesAreMarkedAndIgnoredWhenAsked)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("picture.heic"));
    // The steps run in order on shared files: picture.heic is written before its mode changes, and
    // dropped.png is written by someone else before the program removes it.
    const struct
    {
        const char *label;
        QString path;
        std::function<void()> change;
        bool own;
    } steps[] = {
        {"written by the program", picture,
         [&] { ASSERT_TRUE(ImageFileManager::writeHEIF(QImage(64, 48, QImage::Format_RGB32), picture)); }, true},
        {"its mode changed by someone else", picture,
         [&] { ASSERT_TRUE(QFile::setPermissions(picture, QFileDevice::ReadOwner | QFileDevice::WriteOwner)); }, false},
        {"written by someone else", dir.filePath(QStringLiteral("dropped.png")),
         [&] { writeFile(dir.filePath(QStringLiteral("dropped.png"))); }, false},
        {"removed by the program", dir.filePath(QStringLiteral("dropped.png")),
         [&] {
             // While the scope lives, changes to the listed paths count as the program's own,
             // whoever makes them.
             OwnFileChanges::Scope own({dir.filePath(QStringLiteral("dropped.png"))});
             ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("dropped.png"))));
         },
         true},
        {"a folder made by the program", dir.filePath(QStringLiteral(".thumb")),
         [&] { ASSERT_TRUE(FileManager::createDirectoryIfNeeded(dir.filePath(QStringLiteral(".thumb")))); }, true},
        {"probed by the program", QString(), [&] { ASSERT_TRUE(FileManager::isWritableDirectory(dir.path())); }, true},
    };
    FileSystemWatcher watcher;
    Batches marked, ignoring;
    ASSERT_TRUE(watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents, 0, marked.handler()));
    ASSERT_TRUE(watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents | FileSystemWatcher::ignoreSelf, 0,
                              ignoring.handler()));
    for (const auto &s : steps) {
        SCOPED_TRACE(s.label);
        // Cleared per step, so each step is judged by its own events alone.
        marked.batches.clear();
        ignoring.batches.clear();
        s.change();
        const QString marker = passMarker(dir, {&marked, &ignoring});
        QStringList markedOwn, markedOther, ignoringGot;
        for (const Event &e : marked.all())
            (e.isOurOwnEvent() ? markedOwn : markedOther) << QDir::cleanPath(e.url.toLocalFile());
        for (const Event &e : ignoring.all())
            ignoringGot << QDir::cleanPath(e.url.toLocalFile());
        // The marker is someone else's file, so the marking watch must see it unmarked.
        EXPECT_EQ(markedOther.contains(marker) && !markedOwn.contains(marker), true);
        markedOther.removeAll(marker);
        ignoringGot.removeAll(marker);
        // An own change must come only marked and reach nothing through the ignoring watch; a
        // foreign one must come unmarked, for exactly its path, through both watches.
        if (s.own) {
            EXPECT_TRUE(markedOther.isEmpty()) << markedOther.join(u' ').toStdString();
            EXPECT_FALSE(markedOwn.isEmpty());
            if (!s.path.isEmpty()) {
                EXPECT_TRUE(markedOwn.contains(s.path)) << markedOwn.join(u' ').toStdString();
            }
            EXPECT_TRUE(ignoringGot.isEmpty()) << ignoringGot.join(u' ').toStdString();
        } else {
            EXPECT_EQ(markedOther, QStringList{s.path});
            EXPECT_TRUE(markedOwn.isEmpty()) << markedOwn.join(u' ').toStdString();
            EXPECT_EQ(ignoringGot, QStringList{s.path});
        }
    }
}

// An attribute change is told apart by how the item changed: its owner, its inode's own
// metadata, or (neither having moved) an extended attribute. A file with a second name is a hard
// link, and still was one when that name goes.
TEST(FileSystemWatcher, AttributeChangesAndHardLinksAreTold)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.jpg")), link = dir.filePath(QStringLiteral("b.jpg"));
    writeFile(file);
    const QByteArray path = QFile::encodeName(file);
    // Another group than the file's: any, for root; else one the user belongs to.
    gid_t otherGroup = getegid() + 1;
    // Root may give any group, so getegid() + 1 is enough; any other user needs a real second
    // group of its own.
    if (geteuid() != 0) {
        gid_t groups[64];
        const int count = getgroups(64, groups);
        // getgroups returns -1 on failure, so std::max keeps the searched range empty in that
        // case.
        const auto other = std::find_if(groups, groups + std::max(count, 0), [](gid_t g) { return g != getegid(); });
        ASSERT_NE(other, groups + std::max(count, 0)) << "the test user needs a second group";
        otherGroup = *other;
    }
    FileSystemWatcher watcher;
    Batches got;
    ASSERT_TRUE(watcher.watch(folderUrl(dir), FileSystemWatcher::fileEvents | FileSystemWatcher::directItemsOnly, 0,
                              got.handler()));
    // The steps share one file: the last removes the name the one before made, and since a.jpg
    // still exists it is reported as a hard link that is not the last.
    const struct
    {
        const char *label;
        std::function<void()> change;
        QString path;
        QStringList eventTypes, itemTypes;
    } steps[] = {
        {"owner", [&] { ASSERT_EQ(chown(path.constData(), uid_t(-1), otherGroup), 0); }, file,
         {QStringLiteral(".ownerChanged")}, {QStringLiteral(".file")}},
        {"mode", [&] { ASSERT_EQ(chmod(path.constData(), 0600), 0); }, file,
         {QStringLiteral(".metadataModified(inode: true, finder: false, xAttributes: false)")}, {QStringLiteral(".file")}},
        {"extended attribute", [&] { ASSERT_EQ(setxattr(path.constData(), "user.orvane", "1", 1, 0), 0); }, file,
         {QStringLiteral(".metadataModified(inode: false, finder: false, xAttributes: true)")}, {QStringLiteral(".file")}},
        {"second name", [&] { ASSERT_EQ(::link(path.constData(), QFile::encodeName(link).constData()), 0); }, link,
         {QStringLiteral(".created")}, {QStringLiteral(".file"), QStringLiteral(".hardLink(isLastHardLink: false)")}},
        {"second name gone", [&] { ASSERT_TRUE(QFile::remove(link)); }, link,
         {QStringLiteral(".removed")}, {QStringLiteral(".file"), QStringLiteral(".hardLink(isLastHardLink: false)")}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.label);
        got.batches.clear();
        s.change();
        passMarker(dir, {&got});
        const QList<Event> events = got.all();
        // The first event for the step's path; the marker passed before this only proves every
        // earlier event is in.
        const auto found = std::find_if(events.cbegin(), events.cend(), [&](const Event &e) { return e.url.toLocalFile() == s.path; });
        ASSERT_NE(found, events.cend());
        EXPECT_EQ(descriptions(found->eventTypes()), s.eventTypes);
        EXPECT_EQ(descriptions(found->itemTypes()), s.itemTypes);
    }
}

// A file system mounted on a folder inside a watched one is told as "Mount", and as "Unmount"
// when it goes; so is the file system of a watched folder itself going (its watch then ends, and
// the folder below the mount is watched again).
TEST(FileSystemWatcher, MountsAreTold)
{
    QTemporaryDir dir;
    const QString volume = dir.filePath(QStringLiteral("volume"));
    ASSERT_TRUE(QDir().mkdir(volume));
    const QByteArray volumePath = QFile::encodeName(volume);
    FileSystemWatcher watcher;
    Batches outer, inner;
    ASSERT_TRUE(watchFolderAlone(watcher, dir.path(), outer));
    // Mounting a 1 MB tmpfs needs the privilege to mount; the error text from errno is shown if it
    // fails.
    ASSERT_EQ(::mount("orvane-test", volumePath.constData(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    ASSERT_TRUE(waitUntil([&] { return outer.has(volume, F::Mount | F::ItemIsDir); }));
    // A second watch on the mounted volume itself, to see how the end of its own file system is
    // told.
    ASSERT_TRUE(watchFolderAlone(watcher, volume, inner));
    ASSERT_EQ(::umount2(volumePath.constData(), 0), 0) << std::strerror(errno);
    ASSERT_TRUE(waitUntil([&] { return outer.has(volume, F::Unmount) && inner.has(volume, F::Unmount); }));
    QList<QStringList> toldOutside, toldInside;
    for (const Event &e : outer.all())
        toldOutside << descriptions(e.eventTypes());
    for (const Event &e : inner.all()) {
        if (e.flags.contains(F::Unmount))
            toldInside << descriptions(e.eventTypes());
    }
    // The outer watch gets exactly one event each for mounting and unmounting, while the inner
    // watch's unmount also counts as its root changing.
    EXPECT_EQ(toldOutside, (QList<QStringList>{{QStringLiteral(".mounted")}, {QStringLiteral(".unmounted")}}));
    EXPECT_EQ(toldInside, QList<QStringList>{(QStringList{QStringLiteral(".rootChanged"), QStringLiteral(".unmounted")})});
}
