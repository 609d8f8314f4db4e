#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Reading ISO base media file boxes (HEIF, AVIF) from outside input. Every read is bounds-checked;
// a read past the end marks the reader damaged and gives 0, so callers check once at the end.
namespace IsoBox {

constexpr quint32 fourCC(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
         | quint32(quint8(name[3]));
}

struct Box
{
    quint32 type = 0;
    QByteArrayView body; // the contents after the header
    qsizetype size = 0;  // the whole box, its header included
};

// The boxes that follow one another in `bytes` (a file, or the body of a container box).
class Boxes
{
public:
    explicit Boxes(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // The next box; none at the end or when a box header is damaged (then damaged() is true).
    std::optional<Box> next();
    bool damaged() const { return m_damaged; }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_damaged = false;
};

// Big-endian fields one after another.
class Fields
{
public:
    explicit Fields(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    quint64 read(int bytes); // 0, 1, 2, 4 or 8 bytes
    quint8 u8() { return quint8(read(1)); }
    quint16 u16() { return quint16(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    void skip(qsizetype bytes);
    // The rest, from where reading stands.
    QByteArrayView rest() const { return m_damaged ? QByteArrayView() : m_bytes.sliced(m_at); }
    qsizetype remaining() const { return m_damaged ? 0 : m_bytes.size() - m_at; }
    // How far into its bytes reading stands.
    qsizetype position() const { return m_at; }
    bool damaged() const { return m_damaged; }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_damaged = false;
};

} // namespace IsoBox
