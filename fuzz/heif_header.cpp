// The start of a picture file as the HEIF/AVIF image plugin sees it: whether it claims the file,
// and the picture size libheif reads from the container (no pixels are decoded).
#include "FuzzInput.h"

#include "HeifCodec.h"
#include "HeifImageHandler.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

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

    static QTemporaryDir dir(FuzzInput::scratchTemplate());
    const QString path = dir.filePath(QStringLiteral("picture.heic"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    if (const auto size = HeifCodec::sizeOfFile(path); size && size->isEmpty())
        __builtin_trap();
    return 0;
}
