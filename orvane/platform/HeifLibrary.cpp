#include "HeifLibrary.h"

#include "Logging.h"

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
