#include "HeifDecoderLimits.h"
#include "PictureSizeLimit.h"

#include <gtest/gtest.h>

namespace {
constexpr qint64 MiB = 1024 * 1024;
} // namespace

// A picture's memory ceiling grows with the size it is coded at, its file and what is handed
// back, and never passes the ceiling of the largest picture the picture limit lets through, which
// is the bound on any decoder process. Test hooks may lower a ceiling or deadline, never raise one.
TEST(HeifDecoderLimits, CeilingsFollowThePictureUpToTheLargestThePictureLimitAllows)
{
    const qint64 largest = HeifDecoderLimits::largestCeiling(0);
    EXPECT_EQ(largest, HeifDecoderLimits::codecMargin + PictureSizeLimit::maximumPixels * 4
                           + PictureSizeLimit::maximumPixels * HeifDecoderLimits::bytesPerCodedPixel);
    EXPECT_LT(largest, 4 * 1024 * MiB);

    const HeifDecoderLimits photo = HeifDecoderLimits::forPicture(4032LL * 3024, 3 * MiB, MiB);
    EXPECT_EQ(photo.memoryCeiling,
              HeifDecoderLimits::codecMargin + 4 * MiB + 4032LL * 3024 * HeifDecoderLimits::bytesPerCodedPixel);
    EXPECT_EQ(photo.threads, HeifDecoderLimits::decodingThreads);
    EXPECT_EQ(photo.cpuSeconds, HeifDecoderLimits::cpuSecondsAllowed);
    EXPECT_EQ(photo.deadlineMs, HeifDecoderLimits::deadlineMsAllowed);

    // Declaring more than the limit (refused before, but never trusted) buys no more than the largest.
    EXPECT_EQ(HeifDecoderLimits::forPicture(40000LL * 40000, 3 * MiB, 600 * MiB).memoryCeiling,
              HeifDecoderLimits::largestCeiling(3 * MiB));

    HeifDecoderLimits::setCeilingForTests(24 * MiB);
    HeifDecoderLimits::setDeadlineForTests(500);
    EXPECT_EQ(HeifDecoderLimits::forPicture(4032LL * 3024, 3 * MiB, MiB).memoryCeiling, 24 * MiB);
    EXPECT_EQ(HeifDecoderLimits::forPicture(4032LL * 3024, 3 * MiB, MiB).deadlineMs, 500);
    HeifDecoderLimits::setCeilingForTests(100 * 1024 * MiB);
    HeifDecoderLimits::setDeadlineForTests(3'600'000);
    EXPECT_EQ(HeifDecoderLimits::forPicture(4032LL * 3024, 3 * MiB, MiB).memoryCeiling, photo.memoryCeiling);
    EXPECT_EQ(HeifDecoderLimits::forPicture(4032LL * 3024, 3 * MiB, MiB).deadlineMs, photo.deadlineMs);
    HeifDecoderLimits::setCeilingForTests(0);
    HeifDecoderLimits::setDeadlineForTests(0);
}

// A request fitted into a thumbnail's box (a card's picture, the import's look at a picture) has
// the thumbnail's short deadline and the same ceiling; a whole picture or one fitted to a screen
// has the long one. The test hook lowers both.
TEST(HeifDecoderLimits, ThumbnailRequestsHaveAShortDeadline)
{
    const struct
    {
        QSize fitIn;
        bool thumbnail;
    } cases[] = {{QSize(), false}, {{0, 0}, false}, {{32, 32}, true}, {{560, 320}, true}, {{1024, 1024}, true},
                 {{1025, 1024}, false}, {{2560, 1600}, false}};
    for (const auto &c : cases)
        EXPECT_EQ(HeifDecoderLimits::isThumbnail(c.fitIn), c.thumbnail) << c.fitIn.width() << "x" << c.fitIn.height();

    const HeifDecoderLimits picture = HeifDecoderLimits::forPicture(16384LL * 8192, 40 * MiB, MiB);
    const HeifDecoderLimits thumbnail = HeifDecoderLimits::forThumbnail(16384LL * 8192, 40 * MiB, MiB);
    EXPECT_EQ(thumbnail.deadlineMs, HeifDecoderLimits::thumbnailDeadlineMsAllowed);
    EXPECT_LT(thumbnail.deadlineMs, picture.deadlineMs);
    EXPECT_EQ(thumbnail.memoryCeiling, picture.memoryCeiling);
    EXPECT_EQ(thumbnail.cpuSeconds, picture.cpuSeconds);
    HeifDecoderLimits::setDeadlineForTests(500);
    EXPECT_EQ(HeifDecoderLimits::forThumbnail(16384LL * 8192, 40 * MiB, MiB).deadlineMs, 500);
    HeifDecoderLimits::setDeadlineForTests(0);
}
