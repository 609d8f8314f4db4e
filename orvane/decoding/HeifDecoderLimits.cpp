/*
 * Works out one decode's bounds: a memory ceiling from the declared coded pixels, input bytes and
 * output bytes, capped by the largest picture's ceiling and then by any test or environment
 * lowering; fixed CPU seconds and threads; and a deadline, shorter for thumbnails.
 */
#include "HeifDecoderLimits.h"

#include "PictureSizeLimit.h"

#include <atomic>

namespace {
std::atomic<qint64> ceilingForTests{0};
std::atomic<int> deadlineForTests{0};

qint64 ceilingFromEnvironment()
{
    // Read once; an unset or unparseable variable gives 0, which lowered() skips, and 512 gives
    // 536870912 bytes.
    static const qint64 ceiling = qEnvironmentVariableIntValue("ORVANE_HEIF_DECODER_CEILING_MIB") * 1024LL * 1024;
    return ceiling;
}

qint64 ceiling(qint64 codedPixels, qint64 inputBytes, qint64 pixelBytes)
{
    const qint64 pixels = qBound<qint64>(0, codedPixels, PictureSizeLimit::maximumPixels);
    // For example, 1,000,000 coded pixels, 2,000,000 input bytes and 4,000,000 pixel bytes give
    // 134217728 + 2000000 + 4000000 + 20000000 = 160217728 bytes.
    return HeifDecoderLimits::codecMargin + qMax<qint64>(0, inputBytes) + qMax<qint64>(0, pixelBytes)
           + pixels * HeifDecoderLimits::bytesPerCodedPixel;
}

qint64 lowered(qint64 bytes)
{
    for (const qint64 lower : {ceilingForTests.load(), ceilingFromEnvironment()}) {
        if (lower > 0)
            bytes = qMin(bytes, lower);
    }
    return bytes;
}
} // namespace

HeifDecoderLimits HeifDecoderLimits::forPicture(qint64 codedPixels, qint64 inputBytes, qint64 pixelBytes)
{
    HeifDecoderLimits limits;
    // The caps apply in turn: a picture declaring more than PictureSizeLimit allows gets no more
    // than the largest ceiling, and a positive test or environment value can only lower the result
    // further.
    limits.memoryCeiling = lowered(qMin(ceiling(codedPixels, inputBytes, pixelBytes), largestCeiling(inputBytes)));
    limits.cpuSeconds = cpuSecondsAllowed;
    const int deadline = deadlineForTests.load();
    limits.deadlineMs = deadline > 0 ? qMin(deadline, deadlineMsAllowed) : deadlineMsAllowed;
    limits.threads = decodingThreads;
    return limits;
}

HeifDecoderLimits HeifDecoderLimits::forThumbnail(qint64 codedPixels, qint64 inputBytes, qint64 pixelBytes)
{
    HeifDecoderLimits limits = forPicture(codedPixels, inputBytes, pixelBytes);
    limits.deadlineMs = qMin(limits.deadlineMs, thumbnailDeadlineMsAllowed);
    return limits;
}

bool HeifDecoderLimits::isThumbnail(const QSize &fitIn)
{
    return fitIn.isValid() && !fitIn.isEmpty() && qint64(fitIn.width()) * fitIn.height() <= thumbnailPixels;
}

qint64 HeifDecoderLimits::largestCeiling(qint64 inputBytes)
{
    return ceiling(PictureSizeLimit::maximumPixels, inputBytes, PictureSizeLimit::maximumPixels * 4);
}

void HeifDecoderLimits::setCeilingForTests(qint64 bytes)
{
    ceilingForTests = bytes;
}

void HeifDecoderLimits::setDeadlineForTests(int ms)
{
    deadlineForTests = ms;
}
