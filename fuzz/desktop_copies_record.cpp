// The record of which converted copies the screens show (a JSON file in the cache folder, which
// anything may have written): read, written out again and read back unchanged.
#include "FuzzInput.h"

#include "DesktopFileCopiesRecord.h"

#include <QtGlobal>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    // A cache folder of a fixed name, so that the seeds can name copies in it.
    qputenv("XDG_CACHE_HOME", "/tmp/orvane-fuzz-record");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const DesktopFileCopiesRecord::Screens screens = DesktopFileCopiesRecord::read(bytes);
    const QSet<QString> named = DesktopFileCopiesRecord::copiesNamed(bytes);
    for (const DesktopFileCopiesRecord::Shown &shown : screens) {
        // Whatever the record holds, only our copies are kept, and none of them is a leftover.
        if (!shown.copy.isEmpty() && (!DesktopFileCopiesRecord::isCopy(shown.copy) || !named.contains(shown.copy)))
            __builtin_trap();
    }
    if (DesktopFileCopiesRecord::read(DesktopFileCopiesRecord::write(screens)) != screens)
        __builtin_trap();
    return 0;
}
