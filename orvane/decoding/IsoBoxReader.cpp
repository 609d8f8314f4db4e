/*
 * Walks box headers and big-endian fields over a view without reading past it; the first bad
 * header or overlong read sets a damaged flag that stays, after which every call gives nothing or
 * 0.
 */
#include "IsoBoxReader.h"

#include <QtEndian>

namespace IsoBox {

std::optional<Box> Boxes::next()
{
    const qsizetype left = m_bytes.size() - m_at;
    if (m_damaged || left == 0)
        return std::nullopt;
    if (left < 8) {
        m_damaged = true;
        return std::nullopt;
    }
    const uchar *at = reinterpret_cast<const uchar *>(m_bytes.data()) + m_at;
    quint64 size = qFromBigEndian<quint32>(at);
    const quint32 type = qFromBigEndian<quint32>(at + 4);
    qsizetype header = 8;
    // A 32-bit size of 1 means a 64-bit size follows the type, making the header 16 bytes.
    if (size == 1) {
        if (left < 16) {
            m_damaged = true;
            return std::nullopt;
        }
        size = qFromBigEndian<quint64>(at + 8);
        header = 16;
    } else if (size == 0) {
        size = quint64(left); // runs to the end
    }
    // A "uuid" box carries a 16-byte user type after its header, which is kept out of the body.
    if (type == fourCC("uuid"))
        header += 16;
    // Refusing sizes past what is left also keeps the qsizetype casts below from overflowing.
    if (size < quint64(header) || size > quint64(left)) {
        m_damaged = true;
        return std::nullopt;
    }
    Box box{type, m_bytes.sliced(m_at + header, qsizetype(size) - header), qsizetype(size)};
    m_at += qsizetype(size);
    return box;
}

quint64 Fields::read(int bytes)
{
    if (m_damaged || bytes == 0)
        return 0;
    if (bytes > m_bytes.size() - m_at || !(bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8)) {
        m_damaged = true;
        return 0;
    }
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(m_bytes[m_at + i]);
    m_at += bytes;
    return value;
}

void Fields::skip(qsizetype bytes)
{
    if (m_damaged)
        return;
    if (bytes < 0 || bytes > m_bytes.size() - m_at) {
        m_damaged = true;
        return;
    }
    m_at += bytes;
}

} // namespace IsoBox
