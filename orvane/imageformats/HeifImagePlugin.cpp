/*
 * Tells Qt's readers when this plugin can read a device, and makes the reader for it:
 * capabilities() decides by format name and by content, and create() returns a new
 * HeifImageHandler bound to the device.
 */
#include "HeifImagePlugin.h"

#include "HeifImageHandler.h"

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    const bool ourName = format == "heic" || format == "heif" || format == "avif";
    // With no device, Qt asks only about the format name, so only "heic", "heif" or "avif" get
    // CanRead.
    if (!device)
        return ourName ? CanRead : Capabilities();
    if (!format.isEmpty() && !ourName)
        return {};
    // Claim the device only for HEIF content, whatever the name says.
    return device->isReadable() && HeifImageHandler::canRead(device) ? CanRead : Capabilities();
}

QImageIOHandler *HeifImagePlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new HeifImageHandler;
    handler->setDevice(device);
    // An empty format becomes "heic".
    handler->setFormat(format.isEmpty() ? QByteArrayLiteral("heic") : format);
    return handler;
}
