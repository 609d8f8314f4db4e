#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Draws pictures the way a desktop fills a screen: scaled to cover it, centred, the overflow
// cropped. Used where one image holds several screens' pictures.
namespace PictureComposer {

// Decodes the file (honouring its orientation tag) at about the size that covers `cover`, or says
// why not.
QImage load(const QString &file, const QSize &cover, QString *error);

// The picture scaled to cover `size` exactly, centre-cropped.
QImage filled(const QImage &picture, const QSize &size);

// Draws the picture into `rect` of the canvas, filled and cropped.
void paintFilled(QImage &canvas, const QRect &rect, const QImage &picture);

} // namespace PictureComposer
