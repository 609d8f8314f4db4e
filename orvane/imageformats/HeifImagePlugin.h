#pragma once

#include <QImageIOPlugin>

// Offers HEIF and AVIF reading to Qt's image readers. A file counts as HEIF by its content (an
// "ftyp" box of a HEIF brand), not by its name: downloads keep the ".heic" name whatever they
// hold, so a JPEG named "x.heic" is left to the JPEG reader.
class HeifImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "heif.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};
