#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a photo placeholder shows in place of the thumbnail: the photo's BlurHash image (decoded
// 32 pixels wide, the height in the photo's proportion but from 1 to 128 pixels; the view scales
// it), else its colour, else the "importing" text. A hash holds at most 9 x 9 smooth components,
// so more pixels would add nothing but decoding time, whatever size the service claims. A hash
// that does not decode, or a photo without a usable width and height, falls back to the colour
// and then to the text. Main thread only.
class PlaceholderViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString blurHash READ blurHash WRITE setBlurHash NOTIFY inputChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY inputChanged)
    Q_PROPERTY(double photoWidth READ photoWidth WRITE setPhotoWidth NOTIFY inputChanged)
    Q_PROPERTY(double photoHeight READ photoHeight WRITE setPhotoHeight NOTIFY inputChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QImage image READ image NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)

public:
    enum Kind { BlurHashImage, FlatColor, ImportingText };
    Q_ENUM(Kind)

    static constexpr double blurWidth = 32;
    static constexpr double blurMaxHeight = 4 * blurWidth;

    explicit PlaceholderViewModel(QObject *parent = nullptr);

    QString blurHash() const { return m_blurHash; }
    void setBlurHash(const QString &value);
    QString color() const { return m_color; }
    void setColor(const QString &value);
    double photoWidth() const { return m_width; }
    void setPhotoWidth(double value);
    double photoHeight() const { return m_height; }
    void setPhotoHeight(double value);

    Kind kind() const { return m_kind; }
    QImage image() const { return m_image; }
    QColor fillColor() const { return m_fillColor; }

signals:
    void inputChanged();
    void changed();

private:
    template <typename T>
    void set(T &field, const T &value);
    void update();

    QString m_blurHash;
    QString m_color;
    double m_width = 0;
    double m_height = 0;
    Kind m_kind = ImportingText;
    QImage m_image;
    QColor m_fillColor;
};
