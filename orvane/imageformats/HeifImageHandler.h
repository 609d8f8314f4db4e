#pragma once

#include <QImageIOHandler>

// Reads one HEIF or AVIF picture from a device (libheif).
class HeifImageHandler : public QImageIOHandler
{
public:
    static bool canRead(QIODevice *device);

    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

private:
    bool load() const;

    mutable QImage m_image;
    mutable bool m_loaded = false;
};
