#include "HeifLibrary.h"

#include "Logging.h"
#include "PictureSizeLimit.h"

#include <QLibrary>

namespace {
struct Loaded
{
    HeifLibrary::Api api;
    bool ok = false;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    // The major version the headers were written for: another one may differ in its functions.
    QLibrary library(QStringLiteral("heif"), LIBHEIF_NUMERIC_VERSION >> 24);
    if (!library.load()) {
        loaded.error = QStringLiteral("HEIF support (libheif) is not available: %1").arg(library.errorString());
        qCWarning(lcPlatform).noquote() << loaded.error;
        return loaded;
    }
    bool complete = true;
#define ORVANE_HEIF_RESOLVE(name)                                                                                      \
    loaded.api.name = reinterpret_cast<decltype(loaded.api.name)>(library.resolve("heif_" #name));                    \
    complete = complete && loaded.api.name;
    ORVANE_HEIF_FUNCTIONS(ORVANE_HEIF_RESOLVE)
#undef ORVANE_HEIF_RESOLVE
    if (!complete) {
        loaded.error = QStringLiteral("HEIF support (libheif) is not available: %1 lacks functions this program uses")
                           .arg(library.fileName());
        qCWarning(lcPlatform).noquote() << loaded.error;
        return loaded;
    }
    // Optional: only later versions have them.
    loaded.api.context_get_security_limits = reinterpret_cast<decltype(loaded.api.context_get_security_limits)>(
        library.resolve("heif_context_get_security_limits"));
    loaded.api.context_set_security_limits = reinterpret_cast<decltype(loaded.api.context_set_security_limits)>(
        library.resolve("heif_context_set_security_limits"));
    // Loads the decoder and encoder plugins; counted, and kept for the process like the library
    // (QLibrary leaves it loaded).
    loaded.api.init(nullptr);
    loaded.ok = true;
    return loaded;
}
} // namespace

const HeifLibrary::Api *HeifLibrary::api(QString *error)
{
    static const Loaded loaded = load(); // thread-safe: made once, by the first caller
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

HeifLibrary::SizeLimitCall HeifLibrary::sizeLimitCall(quint32 versionNumber, bool hasSecurityLimits)
{
    // heif_get_version_number(): 0xHHMMLL00 for version HH.MM.LL.
    constexpr quint32 securityLimitsVersion = 0x01130000; // 1.19.0
    if (versionNumber < securityLimitsVersion)
        return SizeLimitCall::SideLimit;
    // A later library without them would be an odd build; its size-limit call means no side
    // bound we want, and the program's own size check and the decoder process's limits still hold.
    return hasSecurityLimits ? SizeLimitCall::SecurityLimits : SizeLimitCall::None;
}

void HeifLibrary::limit(const Api &api, heif_context *context)
{
    switch (sizeLimitCall(api.get_version_number(), api.context_get_security_limits && api.context_set_security_limits)) {
    case SizeLimitCall::SideLimit:
        // Refuses a side of the value or more: one past the longest side allowed.
        api.context_set_maximum_image_size_limit(context, PictureSizeLimit::maximumSide + 1);
        break;
    case SizeLimitCall::SecurityLimits: {
        const SecurityLimitsV1 *current = api.context_get_security_limits(context);
        if (!current)
            break;
        SecurityLimitsV1 limits = *current; // the version-1 fields only
        limits.version = 1;
        limits.max_image_size_pixels = quint64(PictureSizeLimit::maximumPixels);
        api.context_set_security_limits(context, &limits);
        break;
    }
    case SizeLimitCall::None:
        break;
    }
}
