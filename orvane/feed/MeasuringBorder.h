#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The moving border of a MeasuringImage: a rounded rectangle stroked inside its edge, 2 points
// wide, in dashes of 150 drawn and 15 left out, painted with a gradient from gray (leading) to
// blue (trailing) whose hue is rotated. `progress` runs one pass of the animation: 0 is the start
// (dash phase 100, hue +150 degrees), 1 the end (phase -100, hue -150 degrees).
class MeasuringBorder : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    static constexpr qreal lineWidth = 2.0;
    static constexpr qreal dashLength = 150;
    static constexpr qreal gapLength = 15;

    explicit MeasuringBorder(QQuickItem *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal value);
    qreal progress() const { return m_progress; }
    void setProgress(qreal value);

    static qreal dashPhase(qreal progress);
    static qreal hueRotation(qreal progress); // degrees
    // The colour after a hue rotation by `degrees`, as the usual colour-matrix filter does it
    // (greys stay grey).
    static QColor hueRotated(const QColor &color, qreal degrees);

    void paint(QPainter *painter) override;

signals:
    void cornerRadiusChanged();
    void progressChanged();

private:
    qreal m_cornerRadius = 0;
    qreal m_progress = 0;
};
