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
    if (m_loaded || canRead(device())) {
        setFormat("heic");
        return true;
    }
    return false;
}

bool HeifImageHandler::load() const
{
    if (!m_loaded) {
        m_loaded = true;
        QString error;
        m_image = HeifCodec::decode(device()->readAll(), &error);
        if (m_image.isNull())
            qCWarning(lcPlatform) << "HEIF picture unreadable:" << error;
    }
    return !m_image.isNull();
}

bool HeifImageHandler::read(QImage *image)
{
    if (!canRead() || !load())
        return false;
    *image = m_image;
    return true;
}

bool HeifImageHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant HeifImageHandler::option(ImageOption option) const
{
    if (option == Size && load())
        return m_image.size();
    return {};
}
