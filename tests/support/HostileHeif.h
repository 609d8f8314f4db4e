#pragma once

#include "HeifFileBuilder.h"

#include <QByteArray>
#include <QList>
#include <QSize>

#include <ostream>

// HEIF files an attacker would serve or drop into the picture folder: a few hundred bytes each,
// whose primary picture declares 64 x 64 and passes a reading of the container apart from
// libheif's, while libheif (1.15) decodes a part of `hidden` pixels. Each is read one way by a
// structure check and another by libheif, on a field where the two readers differ:
// - itemEntryVersion4: an "infe" of version 4 has a 32-bit item ID, which a reader taking 16 bits
//   for every version but 3 misses; libheif keeps the first entry of an ID, a grid of `hidden`,
//   where the other reader sees an identity item over the 64 x 64 tile.
// - locationIndexVersion1: an "iloc" of version 1 whose index_size is not 0; libheif reads the
//   index only in version 2, so the same bytes give it another extent for the grid's data.
// - referenceInsideAnother: a "dimg" entry written inside the bytes of a "cdsc" entry; libheif
//   reads the references one field after another and ignores their sizes, so the grid's tile is,
//   for libheif alone, an item whose sequence parameter set says `hidden`.
// - alphaOfATile: an alpha plane of `hidden` referring to the grid's tile instead of the primary
//   picture; libheif decodes it with the tile.
// With a small `hidden` (a few hundred pixels) they decode quickly and show what libheif follows.
namespace HostileHeif {

inline constexpr QSize huge{32000, 32000};
inline constexpr QSize declared{64, 64};

using B = HeifFileBuilder;

inline const B::Coded &tile()
{
    static const B::Coded coded = B::encoded(declared);
    return coded;
}

inline QByteArray itemEntryVersion4(const QSize &hidden = huge)
{
    B b;
    const quint32 t = b.addCoded(tile(), tile().size);
    const quint32 picture = b.add("iden", B::gridData(1, 1, hidden), {B::ispe(declared)}, true);
    // Read with a 16-bit ID this entry is item 0; with a 32-bit ID it names the picture first.
    b.prependItemEntry(B::itemEntry(4, picture, B::type("grid")));
    b.reference("dimg", picture, {t});
    b.setPrimary(picture);
    return b.build();
}

inline QByteArray locationIndexVersion1(const QSize &hidden = huge)
{
    B b;
    const quint32 t = b.addCoded(tile(), tile().size);
    const quint32 grid = b.add("grid", {}, {B::ispe(declared)}, true);
    b.reference("dimg", grid, {t});
    b.setPrimary(grid);

    // "idat": the grid data without the index (32-bit sizes), then the grid data with it, then
    // the tile's data at the offset that equals its length.
    const QByteArray withoutIndex = QByteArray(1, 0) + char(1) + QByteArray(2, 0) + B::be32(quint32(hidden.width()))
                                  + B::be32(quint32(hidden.height()));
    const QByteArray withIndex = B::gridData(1, 1, declared);
    QByteArray idat = withoutIndex + withIndex;
    const quint32 tileLength = quint32(tile().data.size());
    Q_ASSERT(tileLength >= quint32(idat.size()));
    idat += QByteArray(qsizetype(tileLength) - idat.size(), 0) + tile().data;

    // Each item has one extent; the index (4 bytes) is read before offset and length or not.
    // With it: the grid's data is withIndex, an item 0x7777 follows that nothing names, then the
    // tile. Without it: the grid's data is withoutIndex, the next 16 bytes are two entries for
    // item 0, and the tile's entry is read in step again (its offset, index and length are equal).
    const auto entry = [](quint32 id, quint16 construction, quint16 extents, const QList<quint32> &fields) {
        QByteArray e = B::be16(quint16(id)) + B::be16(construction) + B::be16(0) + B::be16(extents);
        for (const quint32 f : fields)
            e += B::be32(f);
        return e;
    };
    const quint32 unnamed = 0x7777;
    const QByteArray body = QByteArray(1, char(0x44)) + char(0x04) + B::be16(4)
                          + entry(grid, 1, 1, {0, quint32(withoutIndex.size()), quint32(withIndex.size())})
                          + entry(unnamed, 0, 1, {1, 0, 0}) + entry(t, 1, 1, {tileLength, tileLength, tileLength})
                          + entry(unnamed + 1, 0, 0, {});
    b.replaceMetaBox("iloc", B::fullBox("iloc", 1, 0, body));
    b.replaceMetaBox("idat", B::box("idat", idat));
    return b.build();
}

inline QByteArray referenceInsideAnother(const QSize &hidden = huge)
{
    B b;
    const quint32 t = b.addCoded(tile(), tile().size);
    const quint32 large = b.addCoded(B::withFrameSize(tile(), hidden), tile().size);
    const quint32 grid = b.add("grid", B::gridData(1, 1, declared), {B::ispe(declared)}, true);
    b.referenceEntry(B::referenceEntry("cdsc", t, {grid}, B::referenceEntry("dimg", grid, {large})));
    b.reference("dimg", grid, {t});
    b.setPrimary(grid);
    return b.build();
}

inline QByteArray alphaOfATile(const QSize &hidden = huge)
{
    B b;
    const quint32 t = b.addCoded(tile(), tile().size);
    const quint32 alphaTile = b.addCoded(tile(), tile().size);
    const quint32 alpha = b.add("grid", B::gridData(1, 1, hidden), {B::ispe(declared), B::alphaC()}, true);
    b.reference("dimg", alpha, {alphaTile});
    const quint32 grid = b.add("grid", B::gridData(1, 1, declared), {B::ispe(declared)}, true);
    b.reference("dimg", grid, {t});
    b.reference("auxl", alpha, {t});
    b.setPrimary(grid);
    return b.build();
}

struct Fixture
{
    const char *name;
    QByteArray (*make)(const QSize &hidden);
};

// For GoogleTest's messages about a parameter.
inline void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

// The four, by name.
inline const QList<Fixture> &all()
{
    static const QList<Fixture> fixtures{
        {"item entry version 4", &itemEntryVersion4},
        {"item location index in version 1", &locationIndexVersion1},
        {"a reference inside another", &referenceInsideAnother},
        {"an alpha plane of a tile", &alphaOfATile},
    };
    return fixtures;
}

// An honest picture of `size` tiled from one coded square of `tileSide` (a grid may have 256
// rows and columns at most), optionally with a clean aperture of `clean` in its middle.
inline QByteArray honestGrid(const QSize &size, int tileSide, const QSize &clean = QSize())
{
    static QHash<int, B::Coded> tiles;
    if (!tiles.contains(tileSide))
        tiles.insert(tileSide, B::encoded({tileSide, tileSide}));
    const B::Coded &square = tiles[tileSide];
    const int rows = (size.height() + tileSide - 1) / tileSide;
    const int columns = (size.width() + tileSide - 1) / tileSide;
    B b;
    const quint32 t = b.addCoded(square, square.size);
    QList<QByteArray> properties{B::ispe(size)};
    if (clean.isValid())
        properties.append(B::clap(clean));
    const quint32 grid = b.add("grid", B::gridData(rows, columns, size), properties, true);
    b.reference("dimg", grid, QList<quint32>(rows * columns, t));
    b.setPrimary(grid);
    return b.build();
}

// A grid of rows × columns tiles of 64 x 64, each tile an item of its own and every one located
// over one region of the file: `units` small units of coded data that state nothing (six bytes
// each), then the tile's own data. With `step`, each tile starts that many units further into the
// region than the one before. Honest in its sizes; a reader that reads each tile's data anew reads
// the region once per tile.
inline QByteArray gridOverOneRegion(int rows, int columns, int units, int step = 0)
{
    constexpr int unitBytes = 6;
    B b;
    B::Coded region = tile();
    QByteArray filler;
    for (int u = 0; u < units; ++u)
        filler += B::be32(2) + char(39 << 1) + char(1); // a supplemental information unit, empty
    region.data.prepend(filler);
    const quint32 first = b.addCoded(region, tile().size);
    QList<quint32> tiles{first};
    for (int t = 1; t < rows * columns; ++t)
        tiles.append(b.addCodedOver(first, qsizetype(t) * step % qMax(units, 1) * unitBytes, tile(), tile().size));
    const QSize size(columns * tile().size.width(), rows * tile().size.height());
    const quint32 grid = b.add("grid", B::gridData(rows, columns, size), {B::ispe(size)}, true);
    b.reference("dimg", grid, tiles);
    b.setPrimary(grid);
    return b.build();
}

} // namespace HostileHeif
