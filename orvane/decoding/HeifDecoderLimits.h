#pragma once

#include <QSize>
#include <QtGlobal>

// The bounds one picture's decoder process runs under, set by the kernel before it decodes. The
// address-space ceiling is worked out from the size the picture declares (its coded size, before
// cropping and turning), never above the ceiling of the largest picture PictureSizeLimit lets
// through: a file that declares little and decodes much meets its small ceiling at once.
struct HeifDecoderLimits
{
    // Address space the decode may add to what the decoder process maps already (its code and
    // libraries, and what it keeps from the pictures before).
    qint64 memoryCeiling = 0;
    int cpuSeconds = 0;
    int deadlineMs = 0;
    int threads = 0;

    // libheif decodes a tiled picture's tiles side by side, on at most this many threads.
    static constexpr int decodingThreads = 4;
    // What decoding takes beside the pixels: the codecs' state, the stacks of their threads (four
    // of libheif's, eight of the AV1 decoder's at most), the C library.
    static constexpr qint64 codecMargin = 128LL * 1024 * 1024;
    // Bytes a coded pixel takes while it decodes: the coded planes, the alpha plane, the colour
    // conversion. Measured at most 18 (10-bit HEVC with alpha); the rest is headroom.
    static constexpr qint64 bytesPerCodedPixel = 20;
    // The soft CPU limit only sends SIGXCPU; a process that ignores it meets the hard one (at most
    // twice cpuSeconds beyond what it had used: HeifDecoderProcess::limit) or the deadline,
    // whichever comes first. At these values a process spinning on one thread meets the deadline,
    // one spinning on four threads or more its hard CPU limit.
    static constexpr int cpuSecondsAllowed = 90;
    static constexpr int deadlineMsAllowed = 60'000;
    // A request fitted into at most this many pixels is a thumbnail's: a card's picture at twice
    // its size (560 × 320 at most), the look the import and the desktop layer take at a picture.
    static constexpr qint64 thumbnailPixels = 1024LL * 1024;
    // A thumbnail's deadline. Its decode is a whole decode of the picture, fitted afterwards. The
    // largest picture allowed (16384 × 8192), decoded to a thumbnail on two cores of a busy
    // machine, took 10 s when smooth (0.4 MB) and 25 s coded at 7 bits a pixel (116 MB, beyond
    // what cameras write): 30 s lets every real picture through, and a file that stalls its
    // decoder holds a view's thumbnail for half as long as a picture's deadline.
    static constexpr int thumbnailDeadlineMsAllowed = 30'000;

    // For a picture coded at `codedPixels`, read from `inputBytes` and handed back in
    // `pixelBytes`.
    static HeifDecoderLimits forPicture(qint64 codedPixels, qint64 inputBytes, qint64 pixelBytes);
    // The same for a thumbnail's request, with the thumbnail's deadline.
    static HeifDecoderLimits forThumbnail(qint64 codedPixels, qint64 inputBytes, qint64 pixelBytes);
    // Whether a request for a picture fitted into `fitIn` (invalid: whole) is a thumbnail's.
    static bool isThumbnail(const QSize &fitIn);

    // The ceiling of the largest picture the limit lets through, read from `inputBytes` and
    // handed back whole.
    static qint64 largestCeiling(qint64 inputBytes);

    // Tests: every ceiling at most `bytes` (0: as worked out). The environment variable
    // ORVANE_HEIF_DECODER_CEILING_MIB does the same for a program run whole; neither raises one.
    static void setCeilingForTests(qint64 bytes);
    // Tests: every deadline at most `ms` (0: as worked out).
    static void setDeadlineForTests(int ms);
};
