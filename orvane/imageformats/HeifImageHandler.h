#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSize>

// Reads one HEIF or AVIF picture from a device (libheif, in the decoder process). A view that
// asks for a smaller picture (ScaledSize) gets it scaled there, not decoded whole into the view.
class HeifImageHandler : public QImageIOHandler
{
public:
    static bool canRead(QIODevice *device);

    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;

private:
    const QByteArray &data() const;

    mutable QByteArray m_data;
    mutable bool m_read = false;
    QSize m_scaledSize;
    bool m_decoded = false;
    QImage m_image;
};
