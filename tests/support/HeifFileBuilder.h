#pragma once

#include "HeifCodec.h"
#include "HeifItems.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QtEndian>

// Writes HEIF files item by item, so that tests can make the pictures a hostile file would hold:
// a grid or overlay whose real size is not the size it declares, a coded frame larger than its
// container says, references that can be read two ways. The coded pictures come from a real
// encode (libheif, x265), so that honest files built here decode.
class HeifFileBuilder
{
public:
    // One coded HEVC picture: its configuration box body ("hvcC"), its data and its coded size.
    struct Coded
    {
        QByteArray configuration;
        QByteArray data;
        QSize size;
    };

    // A picture of `size` encoded by libheif, taken out of its file. (libheif pads a picture to
    // whole coding blocks and crops it back with a property: `size` is the padded one.)
    static Coded encoded(const QSize &size, const QColor &colour = QColor(30, 120, 160))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QByteArray file = HeifCodec::encode(image, 50);
        const Result<HeifItems> items = HeifItems::read(file);
        if (!items)
            return {};
        quint32 id = items->primary();
        if (items->item(id)->type == type("grid"))
            id = items->references(type("dimg"), id).value(0);
        const QList<QByteArrayView> config = items->properties(id, type("hvcC"));
        const Result<QByteArray> data = items->data(id);
        const QList<QByteArrayView> ispe = items->properties(id, type("ispe"));
        if (config.size() != 1 || !data || ispe.size() != 1)
            return {};
        const QSize coded(qFromBigEndian<quint32>(ispe.first().data() + 4), qFromBigEndian<quint32>(ispe.first().data() + 8));
        return {config.first().toByteArray(), QByteArray(data->constData(), data->size()), coded};
    }

    // The same coded picture with its sequence parameter set stating another frame size (the
    // slices are left as they are: a decoder that follows the size allocates it).
    static Coded withFrameSize(Coded coded, const QSize &frame)
    {
        // hvcC: 22 fixed bytes, the number of arrays, then per array a type byte, a count and
        // the units, each after its 16-bit length.
        QByteArray &config = coded.configuration;
        qsizetype at = 23;
        for (int a = 0, arrays = quint8(config[22]); a < arrays; ++a) {
            const int units = qFromBigEndian<quint16>(config.constData() + at + 1);
            at += 3;
            for (int u = 0; u < units; ++u) {
                const int length = qFromBigEndian<quint16>(config.constData() + at);
                const QByteArray nal = config.mid(at + 2, length);
                if (((quint8(nal[0]) >> 1) & 0x3f) == 33) {
                    const QByteArray changed = spsWithSize(nal, frame);
                    config.replace(at, 2 + length, QByteArray(be16(quint16(changed.size())) + changed));
                    at += 2 + changed.size();
                } else {
                    at += 2 + length;
                }
            }
        }
        return coded;
    }

    // Adds an item; `properties` are whole property boxes (see ispe(), hvcC()). Items whose data
    // is small (grid, overlay) can keep it in the "idat" box.
    quint32 add(const char *itemType, const QByteArray &data, const QList<QByteArray> &properties, bool inIdat = false)
    {
        Item item{quint32(m_items.size() + 1), type(itemType), data, inIdat, {}, 0, 0};
        for (const QByteArray &p : properties) {
            qsizetype index = m_properties.indexOf(p);
            if (index < 0) {
                m_properties.append(p);
                index = m_properties.size() - 1;
            }
            item.properties.append(int(index) + 1);
        }
        m_items.append(item);
        return item.id;
    }
    quint32 addCoded(const Coded &coded, const QSize &declared, const QList<QByteArray> &more = {})
    {
        return add("hvc1", coded.data, QList<QByteArray>{hvcC(coded.configuration), ispe(declared)} + more);
    }
    // Adds a coded item located over the data of item `source`, from `skip` bytes into it: many
    // pictures over one region of the file, as a hostile file may lay them.
    quint32 addCodedOver(quint32 source, qsizetype skip, const Coded &coded, const QSize &declared)
    {
        const quint32 id = addCoded(coded, declared);
        m_items.last().data.clear();
        m_items.last().over = source;
        m_items.last().skip = skip;
        return id;
    }
    void setPrimary(quint32 id) { m_primary = id; }
    void reference(const char *referenceType, quint32 from, const QList<quint32> &to)
    {
        m_references.append({type(referenceType), from, to, {}});
    }
    // A reference entry written as it is, in its place among the others.
    void referenceEntry(const QByteArray &entry) { m_references.append({0, 0, {}, entry}); }
    // An "infe" box written as it is, before the entries of the items added.
    void prependItemEntry(const QByteArray &infe) { m_firstEntries.append(infe); }
    // Extra boxes written into "meta" as they are (to make a file that reads two ways).
    void addMetaBox(const QByteArray &box) { m_extraMeta += box; }
    // Writes `box` in place of the box of that type the builder makes in "meta" ("iloc", "idat").
    void replaceMetaBox(const char *boxType, const QByteArray &box) { m_replaced.insert(type(boxType), box); }

    QByteArray build() const
    {
        const QByteArray ftyp = box("ftyp", QByteArray("heic") + be32(0) + "mif1heic");
        // The iloc offsets depend on the size of "meta", whose size does not depend on them.
        QByteArray meta = metaBox(0);
        const quint32 mdatStart = quint32(ftyp.size() + meta.size() + 8);
        meta = metaBox(mdatStart);
        QByteArray mdat;
        for (const Item &i : m_items) {
            if (!i.inIdat)
                mdat += i.data;
        }
        return ftyp + meta + box("mdat", mdat);
    }

    // --- boxes and item data
    static quint32 type(const char *name) { return qFromBigEndian<quint32>(name); }
    static QByteArray be16(quint16 v)
    {
        QByteArray b(2, 0);
        qToBigEndian(v, b.data());
        return b;
    }
    static QByteArray be32(quint32 v)
    {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    }
    static QByteArray box(const char *boxType, const QByteArray &body)
    {
        return be32(quint32(body.size() + 8)) + QByteArray(boxType, 4) + body;
    }
    static QByteArray fullBox(const char *boxType, quint8 version, quint32 flags, const QByteArray &body)
    {
        return box(boxType, be32(quint32(version) << 24 | flags) + body);
    }
    static QByteArray ispe(const QSize &size)
    {
        return fullBox("ispe", 0, 0, be32(quint32(size.width())) + be32(quint32(size.height())));
    }
    static QByteArray hvcC(const QByteArray &body) { return box("hvcC", body); }
    static QByteArray auxC(const char *urn) { return fullBox("auxC", 0, 0, QByteArray(urn) + '\0'); }
    static QByteArray alphaC() { return auxC("urn:mpeg:hevc:2015:auxid:1"); }
    // A clean aperture of `size` in the middle of the picture (each value a fraction over 1).
    static QByteArray clap(const QSize &size)
    {
        return box("clap", be32(quint32(size.width())) + be32(1) + be32(quint32(size.height())) + be32(1) + be32(0)
                               + be32(1) + be32(0) + be32(1));
    }
    // An item entry: 16-bit item IDs up to version 2, 32-bit after.
    static QByteArray itemEntry(int version, quint32 id, quint32 itemType)
    {
        return fullBox("infe", quint8(version), 0, (version > 2 ? be32(id) : be16(quint16(id))) + be16(0) + be32(itemType) + '\0');
    }
    // One reference entry ("dimg", "auxl", "cdsc"...) with 16-bit item IDs; `trailing` is written
    // inside it after its fields.
    static QByteArray referenceEntry(const char *referenceType, quint32 from, const QList<quint32> &to,
                                     const QByteArray &trailing = {})
    {
        QByteArray body = be16(quint16(from)) + be16(quint16(to.size()));
        for (const quint32 t : to)
            body += be16(quint16(t));
        return box(referenceType, body + trailing);
    }
    static QByteArray field(quint32 value, bool wide) { return wide ? be32(value) : be16(quint16(value)); }
    // ImageGrid: version, flags (bit 0: 32-bit sizes), rows - 1, columns - 1, output size.
    static QByteArray gridData(int rows, int columns, const QSize &output)
    {
        const bool wide = output.width() > 0xffff || output.height() > 0xffff;
        return QByteArray(1, 0) + char(wide ? 1 : 0) + char(rows - 1) + char(columns - 1)
             + field(quint32(output.width()), wide) + field(quint32(output.height()), wide);
    }
    // ImageOverlay: version, flags, fill colour (four 16-bit values), canvas size, input offsets.
    static QByteArray overlayData(const QSize &canvas, int inputs)
    {
        const bool wide = canvas.width() > 0xffff || canvas.height() > 0xffff;
        QByteArray out = QByteArray(1, 0) + char(wide ? 1 : 0) + QByteArray(8, 0) + field(quint32(canvas.width()), wide)
                       + field(quint32(canvas.height()), wide);
        for (int i = 0; i < inputs; ++i)
            out += field(0, wide) + field(0, wide);
        return out;
    }

    // --- whole pictures
    static QByteArray codedPicture(const Coded &coded, const QSize &declared)
    {
        HeifFileBuilder b;
        b.setPrimary(b.addCoded(coded, declared));
        return b.build();
    }
    // A grid of one tile used rows × columns times, whose output is `output` and which declares
    // `declared`.
    static QByteArray gridPicture(const Coded &tile, int rows, int columns, const QSize &output, const QSize &declared)
    {
        HeifFileBuilder b;
        const quint32 t = b.addCoded(tile, tile.size);
        const quint32 grid = b.add("grid", gridData(rows, columns, output), {ispe(declared)}, true);
        b.reference("dimg", grid, QList<quint32>(rows * columns, t));
        b.setPrimary(grid);
        return b.build();
    }
    static QByteArray overlayPicture(const Coded &input, const QSize &canvas, const QSize &declared)
    {
        HeifFileBuilder b;
        const quint32 i = b.addCoded(input, input.size);
        const quint32 overlay = b.add("iovl", overlayData(canvas, 1), {ispe(declared)}, true);
        b.reference("dimg", overlay, {i});
        b.setPrimary(overlay);
        return b.build();
    }

private:
    // An HEVC sequence parameter set rewritten with another picture size.
    static QByteArray spsWithSize(const QByteArray &nal, const QSize &size)
    {
        QList<int> in; // the payload's bits, emulation prevention taken out
        int zeros = 0;
        for (qsizetype i = 2; i < nal.size(); ++i) {
            const quint8 byte = quint8(nal[i]);
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            for (int b = 7; b >= 0; --b)
                in.append((byte >> b) & 1);
        }
        qsizetype at = 0;
        const auto bits = [&](int n) {
            quint64 v = 0;
            for (int i = 0; i < n; ++i)
                v = (v << 1) | quint64(in.value(at++));
            return v;
        };
        const auto golomb = [&] {
            int z = 0;
            while (bits(1) == 0)
                ++z;
            return (quint64(1) << z) - 1 + bits(z);
        };
        bits(4);
        const int subLayers = int(bits(3));
        bits(1 + 96);
        QList<int> flags;
        for (int i = 0; i < subLayers; ++i)
            flags << int(bits(1)) << int(bits(1));
        if (subLayers > 0)
            bits(2 * (8 - subLayers));
        for (int i = 0; i < subLayers; ++i)
            bits((flags[2 * i] ? 88 : 0) + (flags[2 * i + 1] ? 8 : 0));
        golomb();
        if (golomb() == 3)
            bits(1);
        const qsizetype sizeAt = at;
        golomb();
        golomb();
        QList<int> out = in.mid(0, sizeAt);
        const auto putGolomb = [&](quint64 v) {
            const quint64 x = v + 1;
            int n = 0;
            while ((x >> n) > 1)
                ++n;
            for (int i = 0; i < n; ++i)
                out.append(0);
            for (int i = n; i >= 0; --i)
                out.append(int((x >> i) & 1));
        };
        putGolomb(quint64(size.width()));
        putGolomb(quint64(size.height()));
        out += in.mid(at);
        while (out.size() % 8)
            out.append(0);
        QByteArray result = nal.left(2);
        zeros = 0;
        for (qsizetype i = 0; i < out.size(); i += 8) {
            quint8 byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = quint8(byte << 1 | out[i + b]);
            if (zeros >= 2 && byte <= 3) {
                result.append(char(3));
                zeros = 0;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            result.append(char(byte));
        }
        return result;
    }

    struct Item
    {
        quint32 id;
        quint32 type;
        QByteArray data;
        bool inIdat;
        QList<int> properties;
        quint32 over;   // not 0: located over this item's data (and has none of its own)
        qsizetype skip; // so many bytes into it
    };
    struct Reference
    {
        quint32 type;
        quint32 from;
        QList<quint32> to;
        QByteArray raw; // written as it is when not empty
    };

    QByteArray metaBox(quint32 mdatStart) const
    {
        const QByteArray hdlr = fullBox("hdlr", 0, 0, be32(0) + "pict" + QByteArray(12, 0) + '\0');
        const QByteArray pitm = fullBox("pitm", 0, 0, be16(quint16(m_primary)));
        QByteArray infe = m_firstEntries.join();
        for (const Item &i : m_items)
            infe += itemEntry(2, i.id, i.type);
        const QByteArray iinf = fullBox("iinf", 0, 0, be16(quint16(m_firstEntries.size() + m_items.size())) + infe);
        QByteArray refs;
        for (const Reference &r : m_references) {
            QByteArray body = be16(quint16(r.from)) + be16(quint16(r.to.size()));
            for (const quint32 to : r.to)
                body += be16(quint16(to));
            refs += r.raw.isEmpty() ? be32(quint32(body.size() + 8)) + be32(r.type) + body : r.raw;
        }
        const QByteArray iref = m_references.isEmpty() ? QByteArray() : fullBox("iref", 0, 0, refs);
        QByteArray ipco;
        for (const QByteArray &p : m_properties)
            ipco += p;
        QByteArray ipma = be32(quint32(m_items.size()));
        for (const Item &i : m_items) {
            ipma += be16(quint16(i.id)) + char(i.properties.size());
            for (const int p : i.properties)
                ipma += char(p);
        }
        const QByteArray iprp = box("iprp", box("ipco", ipco) + fullBox("ipma", 0, 0, ipma));
        // iloc version 1: 4-byte offsets and lengths, no base offset, no index.
        QByteArray iloc = QByteArray(1, char(0x44)) + QByteArray(1, 0) + be16(quint16(m_items.size()));
        QByteArray idat;
        quint32 inMdat = mdatStart;
        QHash<quint32, QPair<quint32, quint32>> placed; // offset and length, by item
        for (const Item &i : m_items) {
            const auto source = i.over ? placed.value(i.over) : QPair<quint32, quint32>();
            const quint32 offset = i.over ? source.first + quint32(i.skip) : i.inIdat ? quint32(idat.size()) : inMdat;
            const quint32 length = i.over ? source.second - quint32(i.skip) : quint32(i.data.size());
            placed.insert(i.id, {offset, length});
            iloc += be16(quint16(i.id)) + be16(i.inIdat ? 1 : 0) + be16(0) + be16(1) + be32(offset) + be32(length);
            if (i.inIdat)
                idat += i.data;
            else
                inMdat += quint32(i.data.size());
        }
        const auto replaced = [this](const char *boxType, const QByteArray &made) {
            return m_replaced.value(type(boxType), made);
        };
        return fullBox("meta", 0, 0,
                       hdlr + pitm + iinf + iref + iprp + replaced("iloc", fullBox("iloc", 1, 0, iloc))
                           + replaced("idat", idat.isEmpty() ? QByteArray() : box("idat", idat)) + m_extraMeta);
    }

    QList<Item> m_items;
    QList<QByteArray> m_properties;
    QList<Reference> m_references;
    QByteArray m_extraMeta;
    QList<QByteArray> m_firstEntries;
    QHash<quint32, QByteArray> m_replaced;
    quint32 m_primary = 1;
};
