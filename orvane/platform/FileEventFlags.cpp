/*
 * Turns a flag word into the names of its set bits, for logs and event descriptions.
 */
#include "FileEventFlags.h"

#include <QStringList>

QString FileEventFlags::description() const
{
    if (rawValue == 0)
        return QStringLiteral("None");
    // The table's order is the output order, not bit order: the two hard-link names come before
    // OwnEvent though their bits are higher. ItemCloned has no entry, so a word holding only that
    // bit gives an empty string rather than "None". Names follow the table's spelling, so
    // ItemIsDir prints as "ItemIsDirectory".
    static const struct { quint32 bit; const char *name; } names[] = {
        {MustScanSubDirs, "MustScanSubDirs"},   {UserDropped, "UserDropped"},
        {KernelDropped, "KernelDropped"},       {EventIdsWrapped, "EventIdsWrapped"},
        {HistoryDone, "HistoryDone"},           {RootChanged, "RootChanged"},
        {Mount, "Mount"},                       {Unmount, "Unmount"},
        {ItemCreated, "ItemCreated"},           {ItemRemoved, "ItemRemoved"},
        {ItemInodeMetaMod, "ItemInodeMetaMod"}, {ItemRenamed, "ItemRenamed"},
        {ItemModified, "ItemModified"},         {ItemFinderInfoMod, "ItemFinderInfoMod"},
        {ItemChangeOwner, "ItemChangeOwner"},   {ItemXattrMod, "ItemXattrMod"},
        {ItemIsFile, "ItemIsFile"},             {ItemIsDir, "ItemIsDirectory"},
        {ItemIsSymlink, "ItemIsSymLink"},       {ItemIsHardlink, "ItemIsHardLink"},
        {ItemIsLastHardlink, "ItemIsLastHardLink"}, {OwnEvent, "OwnEvent"},
    };
    QStringList out;
    for (const auto &n : names) {
        // Example: 0x20100 sets ItemCreated (0x100) and ItemIsDir (0x20000) and gives
        // "ItemCreated,ItemIsDirectory"; bits with no entry are dropped without a trace.
        if (rawValue & n.bit)
            out << QString::fromLatin1(n.name);
    }
    return out.join(u',');
}
