#pragma once

#include <QByteArrayView>
#include <QFile>

// Whether a shared library whose file name starts with `fileName` (e.g. "libheif.so") is mapped
// into this process now.
inline bool isLibraryLoaded(QByteArrayView fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray(QByteArrayLiteral("/") + fileName.toByteArray()));
}
