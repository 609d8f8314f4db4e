#pragma once

#include <QSize>

// `size` fitted into `box` with its aspect ratio kept, never enlarged and never empty; an invalid
// box leaves it as it is.
inline QSize fittedSize(const QSize &size, const QSize &box)
{
    if (!box.isValid() || (size.width() <= box.width() && size.height() <= box.height()))
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
