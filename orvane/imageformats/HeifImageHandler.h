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
    const QByteArray &data() const;
    bool load() const;

    mutable QByteArray m_data;
    mutable bool m_read = false;
    mutable QImage m_image;
    mutable bool m_loaded = false;
};
