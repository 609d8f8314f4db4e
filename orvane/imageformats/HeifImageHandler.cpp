#include "HeifImageHandler.h"

#include "HeifCodec.h"
#include "Logging.h"

#include <QIODevice>
#include <QVariant>

bool HeifImageHandler::canRead(QIODevice *device)
{
    return device && HeifCodec::isHeif(device->peek(64));
}

bool HeifImageHandler::canRead() const
{
    if (m_read ? HeifCodec::isHeif(QByteArrayView(m_data).first(qMin<qsizetype>(m_data.size(), 64)))
               : canRead(device())) {
        setFormat("heic");
        return true;
    }
    return false;
}

const QByteArray &HeifImageHandler::data() const
{
    if (!m_read) {
        m_read = true;
        Result<QByteArray> bytes = HeifCodec::readWhole(device());
        if (bytes)
            m_data = std::move(bytes).value();
        else
            qCWarning(lcPlatform) << "HEIF picture not read:" << bytes.error();
    }
    return m_data;
}

// Decoding goes through HeifCodec, which refuses a declared size above the picture limit or
// Qt's reader allocation limit at once and decodes the rest in its bounded decoder process.
// Decoded once; a reader that reads again gets the same picture.
bool HeifImageHandler::read(QImage *image)
{
    if (!canRead())
        return false;
    if (!m_decoded) {
        m_decoded = true;
        QString error;
        m_image = HeifCodec::decode(data(), m_scaledSize, &error);
        if (m_image.isNull())
            qCWarning(lcPlatform) << "HEIF picture unreadable:" << error;
    }
    if (m_image.isNull())
        return false;
    *image = m_image;
    return true;
}

bool HeifImageHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize;
}

// From the container alone: a view asks for the size before it decides to decode. The bytes read
// (within the file size limit) are those the decode takes.
QVariant HeifImageHandler::option(ImageOption option) const
{
    if (option == ScaledSize)
        return m_scaledSize;
    if (option != Size)
        return {};
    const std::optional<QSize> size = HeifCodec::sizeOfData(data());
    return size ? QVariant(*size) : QVariant();
}

void HeifImageHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option == ScaledSize)
        m_scaledSize = value.toSize();
}
