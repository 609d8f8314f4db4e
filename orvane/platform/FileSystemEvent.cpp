/*
 * Builds events from a path and a flag word, and reads that word back as lists of event kinds and
 * item kinds, each with a text form for logs. make is the only step that looks at the path, adding
 * a trailing slash to a folder's URL. eventTypes and itemTypes derive everything from the flags on
 * every call, so an event carries no state beyond its URL and flags; description joins the flag
 * names, the URL and both lists.
 */
#include "FileSystemEvent.h"

#include <QStringList>

namespace {
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// T must have description(); an empty list gives "[]".
template <typename T>
QString listText(const QList<T> &items)
{
    QStringList parts;
    for (const T &item : items)
        parts << item.description();
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}
} // namespace

QString FileSystemEvent::EventType::description() const
{
    // Only mustRescan and metadataModified carry fields, so only they print them; every other kind
    // prints just its name.
    switch (kind) {
    case mustRescan:
        return QStringLiteral(".mustRescan(userDropped: %1, kernelDropped: %2)").arg(boolText(userDropped), boolText(kernelDropped));
    case metadataModified:
        return QStringLiteral(".metadataModified(inode: %1, finder: %2, xAttributes: %3)")
            .arg(boolText(inode), boolText(finder), boolText(xAttributes));
    case rootChanged: return QStringLiteral(".rootChanged");
    case mounted: return QStringLiteral(".mounted");
    case unmounted: return QStringLiteral(".unmounted");
    case created: return QStringLiteral(".created");
    case removed: return QStringLiteral(".removed");
    case renamed: return QStringLiteral(".renamed");
    case modified: return QStringLiteral(".modified");
    case cloned: return QStringLiteral(".cloned");
    case ownerChanged: return QStringLiteral(".ownerChanged");
    }
    // Reached only for a kind value outside the enumerators, which yields an empty string.
    return {};
}

QString FileSystemEvent::ItemType::description() const
{
    switch (kind) {
    case file: return QStringLiteral(".file");
    case directory: return QStringLiteral(".directory");
    case symbolicLink: return QStringLiteral(".symbolicLink");
    case hardLink: return QStringLiteral(".hardLink(isLastHardLink: %1)").arg(boolText(isLastHardLink));
    }
    return {};
}

FileSystemEvent FileSystemEvent::make(const QString &path, quint32 flags)
{
    FileSystemEvent e;
    e.flags.rawValue = flags;
    const bool folder = e.flags.contains(FileEventFlags::ItemIsDir);
    // The slash is added only when the flags say folder and the path lacks one: "/tmp/a" with
    // ItemIsDir becomes the URL of "/tmp/a/"; without the flag the path is used as given.
    e.url = QUrl::fromLocalFile(folder && !path.endsWith(u'/') ? path + u'/' : path);
    return e;
}

QList<FileSystemEvent::EventType> FileSystemEvent::eventTypes() const
{
    using F = FileEventFlags;
    QList<EventType> out;
    // MustScanSubDirs leads the list; UserDropped and KernelDropped only ride along on it and add
    // no entry by themselves.
    if (flags.contains(F::MustScanSubDirs))
        out << EventType{EventType::mustRescan, flags.contains(F::UserDropped), flags.contains(F::KernelDropped)};
    // Table order fixes the output order, so a word with ItemCreated and ItemModified lists
    // created before modified.
    const struct { quint32 bit; EventType::Kind kind; } plain[] = {
        {F::RootChanged, EventType::rootChanged}, {F::Mount, EventType::mounted},
        {F::Unmount, EventType::unmounted},       {F::ItemCreated, EventType::created},
        {F::ItemRemoved, EventType::removed},     {F::ItemRenamed, EventType::renamed},
        {F::ItemModified, EventType::modified},
    };
    for (const auto &p : plain) {
        if (flags.contains(p.bit))
            out << EventType{p.kind};
    }
    // The three metadata bits merge into one entry: ItemInodeMetaMod with ItemXattrMod gives a
    // single metadataModified with inode and xAttributes true and finder false.
    if (flags.intersects(F::ItemInodeMetaMod | F::ItemFinderInfoMod | F::ItemXattrMod)) {
        EventType meta{EventType::metadataModified};
        meta.inode = flags.contains(F::ItemInodeMetaMod);
        meta.finder = flags.contains(F::ItemFinderInfoMod);
        meta.xAttributes = flags.contains(F::ItemXattrMod);
        out << meta;
    }
    if (flags.contains(F::ItemCloned))
        out << EventType{EventType::cloned};
    if (flags.contains(F::ItemChangeOwner))
        out << EventType{EventType::ownerChanged};
    return out;
}

QList<FileSystemEvent::ItemType> FileSystemEvent::itemTypes() const
{
    using F = FileEventFlags;
    QList<ItemType> out;
    // An item can get several kinds: a word with ItemIsFile and ItemIsHardlink lists file, then
    // hardLink.
    if (flags.contains(F::ItemIsFile))
        out << ItemType{ItemType::file};
    if (flags.contains(F::ItemIsDir))
        out << ItemType{ItemType::directory};
    if (flags.contains(F::ItemIsSymlink))
        out << ItemType{ItemType::symbolicLink};
    // ItemIsLastHardlink only fills the field of a hardLink entry; set without ItemIsHardlink it
    // adds nothing.
    if (flags.contains(F::ItemIsHardlink))
        out << ItemType{ItemType::hardLink, flags.contains(F::ItemIsLastHardlink)};
    return out;
}

QString FileSystemEvent::description() const
{
    const QString indent(6, u' ');
    // Gives five lines, the last four indented by six spaces; the URL is printed fully encoded, so
    // a space in a path appears as %20.
    return QStringLiteral("Event(rawFlags: %1 [%2])").arg(rawFlags()).arg(flags.description())
        + u'\n' + indent + u"url: " + url.toString(QUrl::FullyEncoded)
        + u'\n' + indent + u"eventTypes: " + listText(eventTypes())
        + u'\n' + indent + u"itemTypes: " + listText(itemTypes())
        + u'\n' + indent + u"isOurOwnEvent: " + boolText(isOurOwnEvent());
}
