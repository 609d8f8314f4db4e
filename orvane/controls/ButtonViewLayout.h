#pragma once

#include "OrientationType.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Where a ButtonView puts its symbol, asset and text inside the frame its user gives it: in a row
// (or a column when vertical), each part centred across the stack, the stack placed in the frame
// by `alignment`. An icon without `imageSize` is resizable: it takes the room left along the
// stack (shared with the other resizable icon) and all of it across, scaled to fit with its
// aspect ratio kept; with `imageSize` it has a square frame of that side. The ideal size (every
// icon at its own size) is `implicitSize`; a frame dimension of 0 takes it.
class ButtonViewLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF size MEMBER m_size WRITE setSize NOTIFY inputChanged)
    Q_PROPERTY(int orientation MEMBER m_orientation WRITE setOrientation NOTIFY inputChanged)
    Q_PROPERTY(int alignment MEMBER m_alignment WRITE setAlignment NOTIFY inputChanged)
    Q_PROPERTY(qreal spacing MEMBER m_spacing WRITE setSpacing NOTIFY inputChanged)
    Q_PROPERTY(qreal imageSize MEMBER m_imageSize WRITE setImageSize NOTIFY inputChanged)
    Q_PROPERTY(bool hasSymbol MEMBER m_hasSymbol WRITE setHasSymbol NOTIFY inputChanged)
    Q_PROPERTY(QSizeF symbolSize MEMBER m_symbolSize WRITE setSymbolSize NOTIFY inputChanged)
    Q_PROPERTY(bool hasAsset MEMBER m_hasAsset WRITE setHasAsset NOTIFY inputChanged)
    Q_PROPERTY(QSizeF assetSize MEMBER m_assetSize WRITE setAssetSize NOTIFY inputChanged)
    Q_PROPERTY(bool hasLabel MEMBER m_hasLabel WRITE setHasLabel NOTIFY inputChanged)
    Q_PROPERTY(QSizeF labelSize MEMBER m_labelSize WRITE setLabelSize NOTIFY inputChanged)
    Q_PROPERTY(QRectF symbolRect READ symbolRect NOTIFY layoutChanged)
    Q_PROPERTY(QRectF assetRect READ assetRect NOTIFY layoutChanged)
    Q_PROPERTY(QRectF labelRect READ labelRect NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF implicitSize READ implicitSize NOTIFY implicitSizeChanged)

public:
    explicit ButtonViewLayout(QObject *parent = nullptr);

    void setSize(const QSizeF &v) { set(m_size, v); }
    void setOrientation(int v) { set(m_orientation, v); }
    void setAlignment(int v) { set(m_alignment, v); }
    void setSpacing(qreal v) { set(m_spacing, v); }
    void setImageSize(qreal v) { set(m_imageSize, v); }
    void setHasSymbol(bool v) { set(m_hasSymbol, v); }
    void setSymbolSize(const QSizeF &v) { set(m_symbolSize, v); }
    void setHasAsset(bool v) { set(m_hasAsset, v); }
    void setAssetSize(const QSizeF &v) { set(m_assetSize, v); }
    void setHasLabel(bool v) { set(m_hasLabel, v); }
    void setLabelSize(const QSizeF &v) { set(m_labelSize, v); }

    QRectF symbolRect() const { return m_symbolRect; }
    QRectF assetRect() const { return m_assetRect; }
    QRectF labelRect() const { return m_labelRect; }
    QSizeF implicitSize() const { return m_implicitSize; }

signals:
    void inputChanged();
    void layoutChanged();
    void implicitSizeChanged();

private:
    template <typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit inputChanged();
        relayout();
    }
    void relayout();

    QSizeF m_size;
    int m_orientation = OrientationType::Horizontal;
    int m_alignment = Qt::AlignCenter;
    qreal m_spacing = 8;
    qreal m_imageSize = -1;
    bool m_hasSymbol = false;
    QSizeF m_symbolSize;
    bool m_hasAsset = false;
    QSizeF m_assetSize;
    bool m_hasLabel = false;
    QSizeF m_labelSize;
    QRectF m_symbolRect, m_assetRect, m_labelRect;
    QSizeF m_implicitSize;
};
