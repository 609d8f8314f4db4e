// test-options: libs=heif
// The hostile HEIF files of tests/support/HostileHeif.h are what they claim: libheif itself
// (linked here, apart from the program) decodes the part each one hides. Shown at small hidden
// sizes, in a child process, so that the proof never costs the gigabytes the real files would.
#include "QtPrinters.h"

#include "HostileHeif.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Decoded
{
    bool ok = false;
    QSize size;
    long peakKiB = 0; // the child's resident peak
};

// Decodes the primary picture with libheif in a child process of this one; the child reports
// the size it got through a pipe and its peak through wait4().
Decoded decodeInChild(const QByteArray &bytes)
{
    int report[2];
    if (pipe(report) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        int size[2] = {0, 0};
        heif_context *context = heif_context_alloc();
        heif_image_handle *handle = nullptr;
        heif_image *image = nullptr;
        if (heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()), nullptr).code
                == heif_error_Ok
            && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok
            && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
                   == heif_error_Ok) {
            size[0] = heif_image_get_width(image, heif_channel_interleaved);
            size[1] = heif_image_get_height(image, heif_channel_interleaved);
        }
        const bool written = write(report[1], size, sizeof size) == ssize_t(sizeof size);
        _exit(written ? 0 : 1);
    }
    close(report[1]);
    int size[2] = {0, 0};
    const bool read = pid > 0 && ::read(report[0], size, sizeof size) == ssize_t(sizeof size);
    close(report[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0)
        wait4(pid, &status, 0, &usage);
    Decoded decoded;
    decoded.ok = read && WIFEXITED(status) && WEXITSTATUS(status) == 0 && size[0] > 0;
    decoded.size = QSize(size[0], size[1]);
    decoded.peakKiB = usage.ru_maxrss;
    return decoded;
}

// The handle's size: what libheif says the picture is before decoding.
QSize declaredByLibheif(const QByteArray &bytes)
{
    heif_context *context = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    QSize size;
    if (heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()), nullptr).code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return size;
}

} // namespace

// Every file says 64 x 64 to libheif too, and hides nothing when its hidden part is 64 x 64: it
// then decodes as an honest picture. With a hidden part of 4000 x 4000, libheif decodes that part:
// its child holds at least the part's luma plane more. The two grids hidden under a 64 x 64
// picture come out at the grid's size.
TEST(HostileHeifFixtures, LibheifDecodesThePartEachHides)
{
    const QSize hidden(4000, 4000);
    const long planeKiB = long(hidden.width()) * hidden.height() / 1024;
    for (const HostileHeif::Fixture &f : HostileHeif::all()) {
        SCOPED_TRACE(f.name);
        const QByteArray honest = f.make(HostileHeif::declared);
        const QByteArray hostile = f.make(hidden);
        const QByteArray real = f.make(HostileHeif::huge);
        EXPECT_LT(real.size(), 700) << "a small file";
        EXPECT_EQ(declaredByLibheif(real), HostileHeif::declared);
        EXPECT_EQ(declaredByLibheif(hostile), HostileHeif::declared);

        const Decoded plain = decodeInChild(honest);
        ASSERT_TRUE(plain.ok);
        EXPECT_EQ(plain.size, HostileHeif::declared);
        const Decoded large = decodeInChild(hostile);
        EXPECT_GT(large.peakKiB - plain.peakKiB, planeKiB)
            << "libheif held " << large.peakKiB - plain.peakKiB << " KiB more for the hidden part";
        const bool grid = QByteArrayView(f.name).contains("item");
        if (grid) {
            EXPECT_EQ(large.size, hidden);
        }
    }
}

// The clean-aperture picture is an honest 16384 x 8192 grid that libheif shows as one pixel: what
// it decodes is the grid.
TEST(HostileHeifFixtures, ACleanApertureOfOnePixelShowsOnePixelOfTheWholeGrid)
{
    const QByteArray clipped = HostileHeif::honestGrid({16384, 8192}, 512, {1, 1});
    EXPECT_LT(clipped.size(), 4096);
    EXPECT_EQ(declaredByLibheif(clipped), QSize(1, 1));
    const QByteArray small = HostileHeif::honestGrid({1024, 512}, 512, {1, 1});
    const Decoded decoded = decodeInChild(small);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.size, QSize(1, 1));
}
