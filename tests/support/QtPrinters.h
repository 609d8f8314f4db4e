/*
 * Gives GoogleTest PrintTo overloads for common Qt types so failing assertions show readable
 * values; most go through QDebug into a std::string.
 */
#pragma once

// Lets GoogleTest print Qt values in failure messages.
#include <QByteArray>
#include <QDebug>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <ostream>

// Writes the value through a nospace QDebug into a QString, so the text matches qDebug output
// without its separating spaces.
template <typename T>
inline std::string qtDebugText(const T &value)
{
    QString out;
    QDebug(&out).nospace() << value;
    return out.toStdString();
}

// QString is written raw between double quotes rather than through qtDebugText.
inline void PrintTo(const QString &v, std::ostream *os) { *os << '"' << v.toStdString() << '"'; }
inline void PrintTo(const QByteArray &v, std::ostream *os) { *os << qtDebugText(v); }
inline void PrintTo(const QStringList &v, std::ostream *os) { *os << qtDebugText(v); }
inline void PrintTo(const QRect &v, std::ostream *os) { *os << qtDebugText(v); }
inline void PrintTo(const QRectF &v, std::ostream *os) { *os << qtDebugText(v); }
inline void PrintTo(const QSize &v, std::ostream *os) { *os << qtDebugText(v); }
inline void PrintTo(const QPoint &v, std::ostream *os) { *os << qtDebugText(v); }
inline void PrintTo(const QUrl &v, std::ostream *os) { *os << qtDebugText(v); }
inline void PrintTo(const QVariant &v, std::ostream *os) { *os << qtDebugText(v); }
