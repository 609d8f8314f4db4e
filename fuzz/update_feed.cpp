// An update feed (appcast XML) as the update check reads it, then the choice of the newest build.
#include "FuzzInput.h"

#include "Appcast.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QUrl feedUrl(QStringLiteral("https://updates.orvane.invalid/appcast.xml"));
    const auto feed = Appcast::parse(FuzzInput::bytes(data, size), feedUrl);
    if (!feed)
        return 0;
    for (const AppcastItem &item : feed->items) {
        if (!Appcast::isBuildNumber(item.build) || item.length <= 0 || item.signature.size() != 64)
            __builtin_trap(); // an item the reader let through must be complete
    }
    (void)feed->newestNewerThan(QStringLiteral("100"));
    return 0;
}
