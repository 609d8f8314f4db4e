// A BlurHash text and a placeholder size: one byte each for the width and the height (1 to 64,
// the sizes placeholders decode at), then the hash as UTF-8.
#include "FuzzInput.h"

#include "BlurHash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const double width = data[0] % 64 + 1;
    const double height = data[1] % 64 + 1;
    const QString hash = QString::fromUtf8(FuzzInput::bytes(data + 2, size - 2));
    const auto image = BlurHash::decode(hash, width, height);
    if (image && image->isNull())
        __builtin_trap(); // a decoded placeholder is never an empty image
    return 0;
}
