// The start of a picture file as the HEIF/AVIF image plugin sees it: whether it claims the file,
// and the picture size read from the container's header by our own reader (HeifHeader, which
// reads a device's boxes in place and the same bytes in memory alike; libheif parses nothing
// here), as a view asks for it before decoding (no pixels are decoded).
#include "FuzzInput.h"

#include "HeifCodec.h"
#include "HeifHeader.h"
#include "HeifImageHandler.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = FuzzInput::bytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool claimed = HeifImageHandler::canRead(&buffer);
    if (claimed != HeifCodec::isHeif(bytes.first(qMin<qsizetype>(bytes.size(), 64))))
        __builtin_trap(); // the plugin and the download check must agree
    if (!claimed)
        return 0;

    // Read in place, the header says what it says in memory (or nothing, past the in-place
    // reader's bounds), and the device is left where it was.
    const Result<HeifHeader> inMemory = HeifHeader::read(QByteArrayView(bytes));
    const Result<HeifHeader> inPlace = HeifHeader::read(&buffer);
    if (buffer.pos() != 0 || (inPlace && !inMemory)
        || (inPlace && (inMemory->displayed != inPlace->displayed || inMemory->declared != inPlace->declared)))
        __builtin_trap();

    HeifImageHandler handler;
    handler.setDevice(&buffer);
    if (!handler.canRead())
        __builtin_trap();
    const QVariant declared = handler.option(QImageIOHandler::Size);
    if (declared.isValid() && declared.toSize().isEmpty())
        __builtin_trap(); // a size is given only when there is a picture
    return 0;
}
