/*
 * Reads frame sizes from HEVC parameter sets and AV1 sequence headers on top of a bit reader that
 * flags reads past the end, so each parser checks once after its last field. HEVC units are first
 * freed of emulation prevention bytes. The walkers split length-prefixed NAL units or OBUs and
 * clear `complete` for any sequence header that gives no size.
 */
#include "CodedFrameSize.h"

#include <QByteArray>
#include <QtEndian>

namespace CodedFrameSize {

namespace {

// Reads bits, most significant first; a read past the end sets `failed` and gives 0.
class BitReader
{
public:
    explicit BitReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    quint64 bits(int count)
    {
        quint64 value = 0;
        for (int i = 0; i < count; ++i) {
            // m_at counts bits, so the end is size*8; a failed read leaves m_at where it was, so
            // every later read fails too.
            if (m_at >= m_bytes.size() * 8) {
                m_failed = true;
                return 0;
            }
            // Bit m_at sits in byte m_at/8, counted from the top; e.g. m_at 10 reads bit 5 of byte
            // 1 (mask 0x20).
            const int bit = (quint8(m_bytes[m_at / 8]) >> (7 - m_at % 8)) & 1;
            value = (value << 1) | quint64(bit);
            ++m_at;
        }
        return value;
    }

    void skip(int count) { bits(count); }

    // Exp-Golomb, unsigned (HEVC ue(v)); values past 32 bits are damage.
    quint64 golomb()
    {
        int zeros = 0;
        // A failed bits(1) gives 0, so the !m_failed test ends the loop at the end of data. Bits
        // 00101 give zeros 2, suffix 01, value 3 + 1 = 4.
        while (!m_failed && bits(1) == 0) {
            if (++zeros > 32) {
                m_failed = true;
                return 0;
            }
        }
        return (quint64(1) << zeros) - 1 + bits(zeros);
    }

    // AV1 uvlc(): 32 leading zeros or more stand for the largest value.
    quint64 uvlc()
    {
        int zeros = 0;
        while (!m_failed && bits(1) == 0)
            ++zeros;
        if (zeros >= 32)
            return 0xffffffffu;
        return (quint64(1) << zeros) - 1 + bits(zeros);
    }

    bool failed() const { return m_failed; }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

// The first bytes of an HEVC NAL unit's payload with the emulation prevention bytes (00 00 03)
// taken out: the fields read here lie in its first few dozen bytes.
QByteArray rbspStart(QByteArrayView payload)
{
    // 256 output bytes cover the fields read here; the loop stops there instead of copying the
    // whole unit.
    constexpr qsizetype enough = 256;
    QByteArray out;
    int zeros = 0;
    for (qsizetype i = 0; i < payload.size() && out.size() < enough; ++i) {
        const quint8 byte = quint8(payload[i]);
        // Only a 03 after two zeros is dropped, and the count restarts: 00 00 03 01 gives 00 00
        // 01.
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        out.append(char(byte));
    }
    return out;
}

constexpr int hevcSequenceParameterSet = 33;
constexpr int av1SequenceHeader = 1;

// LEB128 as AV1 codes sizes; none past eight bytes or 32 bits.
std::optional<quint64> leb128(QByteArrayView bytes, qsizetype &at)
{
    quint64 value = 0;
    // Seven bits per byte, low group first, with the top bit meaning more follows: 96 01 gives 22
    // + 128 = 150. `at` moves past every byte read, even when the result is none.
    for (int i = 0; i < 8; ++i) {
        if (at >= bytes.size())
            return std::nullopt;
        const quint8 byte = quint8(bytes[at++]);
        value |= quint64(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80))
            return value <= 0xffffffffu ? std::optional<quint64>(value) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QSize> sizeOf(quint64 width, quint64 height)
{
    // Larger than an int is larger than anything decoded; report it as the largest.
    constexpr quint64 largest = 0x7fffffff;
    // A zero dimension is no size; a width of 5000000000 reports 2147483647.
    if (width == 0 || height == 0)
        return std::nullopt;
    return QSize(int(qMin(width, largest)), int(qMin(height, largest)));
}

} // namespace

std::optional<QSize> hevcSequence(QByteArrayView nal)
{
    // The NAL type is the six bits below the first header byte's top bit: 0x42 gives 33.
    if (nal.size() < 3 || ((quint8(nal[0]) >> 1) & 0x3f) != hevcSequenceParameterSet)
        return std::nullopt;
    const QByteArray rbsp = rbspStart(nal.sliced(2));
    BitReader r(rbsp);
    r.skip(4); // sps_video_parameter_set_id
    const int subLayers = int(r.bits(3)); // sps_max_sub_layers_minus1
    // Over 6 is rejected, and the flag arrays hold 8.
    if (subLayers > 6)
        return std::nullopt;
    r.skip(1); // sps_temporal_id_nesting_flag
    // profile_tier_level(1, subLayers): the general profile (88 bits) and level (8 bits) ...
    r.skip(88 + 8);
    // ... then which sub-layers carry a profile and a level of their own.
    bool profile[8] = {};
    bool level[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profile[i] = r.bits(1);
        level[i] = r.bits(1);
    }
    // With sub-layers, the flag pairs are padded to eight with two reserved bits each: 2
    // sub-layers skip 2*(8-2) = 12 bits.
    if (subLayers > 0)
        r.skip(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i)
        r.skip((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
    r.golomb(); // sps_seq_parameter_set_id
    if (r.golomb() == 3) // chroma_format_idc
        r.skip(1);       // separate_colour_plane_flag
    const quint64 width = r.golomb();
    const quint64 height = r.golomb();
    // A failed read anywhere above leaves the reader failed, so this one check covers every field.
    if (r.failed())
        return std::nullopt;
    return sizeOf(width, height);
}

QList<QSize> hevcSequences(QByteArrayView data, bool *complete)
{
    QList<QSize> sizes;
    qsizetype at = 0;
    // Needs more than a length field left; a tail of four bytes or fewer, or a length past the
    // end, ends the walk without clearing `complete`.
    while (data.size() - at > 4) {
        const quint32 length = qFromBigEndian<quint32>(data.data() + at);
        at += 4;
        if (length > quint64(data.size() - at))
            break;
        const QByteArrayView nal = data.sliced(at, length);
        at += length;
        // Other unit types are skipped; a two-byte parameter set passes here, but hevcSequence
        // rejects it, so it clears `complete`.
        if (nal.size() < 2 || ((quint8(nal[0]) >> 1) & 0x3f) != hevcSequenceParameterSet)
            continue;
        if (const std::optional<QSize> size = hevcSequence(nal))
            sizes.append(*size);
        else if (complete)
            *complete = false;
    }
    return sizes;
}

std::optional<QSize> av1Sequence(QByteArrayView payload)
{
    BitReader r(payload);
    r.skip(3); // seq_profile
    r.skip(1); // still_picture
    const bool reduced = r.bits(1);
    if (reduced) {
        r.skip(5); // seq_level_idx[0]
    } else {
        bool decoderModelInfo = false;
        int bufferDelayLength = 0;
        if (r.bits(1)) { // timing_info_present_flag
            r.skip(32 + 32); // num_units_in_display_tick, time_scale
            if (r.bits(1))   // equal_picture_interval
                r.uvlc();    // num_ticks_per_picture_minus_1
            decoderModelInfo = r.bits(1);
            if (decoderModelInfo) {
                // Coded minus one: a field of 4 gives 5, so each operating_parameters_info skips
                // 2*5 + 1 = 11 bits.
                bufferDelayLength = int(r.bits(5)) + 1;
                r.skip(32 + 5 + 5); // num_units_in_decoding_tick, two lengths
            }
        }
        const bool initialDisplayDelay = r.bits(1);
        const int operatingPoints = int(r.bits(5)) + 1;
        for (int i = 0; i < operatingPoints && !r.failed(); ++i) {
            r.skip(12); // operating_point_idc
            if (r.bits(5) > 7) // seq_level_idx
                r.skip(1);     // seq_tier
            if (decoderModelInfo && r.bits(1))
                r.skip(2 * bufferDelayLength + 1); // operating_parameters_info
            if (initialDisplayDelay && r.bits(1))
                r.skip(4); // initial_display_delay_minus_1
        }
    }
    // Both bit counts and sizes are coded minus one: 11 bits holding 1919 give a width of 1920.
    const int widthBits = int(r.bits(4)) + 1;
    const int heightBits = int(r.bits(4)) + 1;
    const quint64 width = r.bits(widthBits) + 1;
    const quint64 height = r.bits(heightBits) + 1;
    if (r.failed())
        return std::nullopt;
    return sizeOf(width, height);
}

QList<QSize> av1Sequences(QByteArrayView obus, bool *complete)
{
    QList<QSize> sizes;
    qsizetype at = 0;
    while (at < obus.size()) {
        // Header byte: type in bits 3..6, an extension byte flagged by 0x04 (skipped), and a size
        // field flagged by 0x02.
        const quint8 header = quint8(obus[at++]);
        const int type = (header >> 3) & 0x0f;
        const bool extension = header & 0x04;
        const bool hasSize = header & 0x02;
        if (extension)
            ++at;
        quint64 length = 0;
        if (hasSize) {
            const std::optional<quint64> size = leb128(obus, at);
            if (!size) {
                if (complete)
                    *complete = false;
                break;
            }
            length = *size;
        } else {
            // Runs to the end; when the skipped extension byte lies past the end, at exceeds the
            // size, and the check below stops the walk.
            length = at <= obus.size() ? quint64(obus.size() - at) : 0;
        }
        if (at > obus.size() || length > quint64(obus.size() - at)) {
            if (complete)
                *complete = false;
            break;
        }
        if (type == av1SequenceHeader) {
            if (const std::optional<QSize> size = av1Sequence(obus.sliced(at, qsizetype(length))))
                sizes.append(*size);
            else if (complete)
                *complete = false;
        }
        at += qsizetype(length);
    }
    return sizes;
}

} // namespace CodedFrameSize
