#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Draws one icon of the Icons table, scaled to fit the item (aspect kept, centred) with its ink in
// `color`. Its implicit size is the drawing's own size; an unknown name draws nothing and keeps
// whatever size the item is given. Painted with QPainter, so it looks the same on every scene
// graph backend.
class IconImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Strokes in bold weight (Icons::Weight::Bold).
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)

public:
    explicit IconImage(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool bold() const { return m_bold; }
    void setBold(bool bold);

    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void boldChanged();

private:
    QString m_name;
    QColor m_color = Qt::white;
    bool m_bold = false;
};
