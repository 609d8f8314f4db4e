// test-options: own-main timeout=300 libs=orvane_heif_decoder_core,orvane_heif_decoder_path
//
// The HEIF decoder's sandbox. Run with "--escape-worker", this program is a decoder process
// itself (the real loop and sandbox) whose job tries the way out that the picture's words name,
// so that each is shown refused from inside the real filter. The real decoder then decodes every
// kind of picture the program meets inside the same sandbox, with its decoding threads on.
#include "QtPrinters.h"

#include "DecoderSandbox.h"
#include "DecoderWorker.h"
#include "FittedSize.h"
#include "HeifCodec.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
#include "HeifFileBuilder.h"
#include "PictureSizeLimit.h"
#include "TestProgram.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libheif/heif.h>
#include <seccomp.h>

#include <csignal>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <linux/keyctl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/msg.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using DecoderProtocol::RecordKind;

// --- The escape worker's side (runs in its children) --------------------------------------------

std::string outcome(bool succeeded)
{
    return succeeded ? "allowed" : "failed:" + std::to_string(errno);
}

bool opens(const std::string &path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// Tries one way out: `program` started this process, `victim` is another process of the user's,
// `folder` holds the file "existing".
std::string tryEscape(const std::string &name, pid_t program, pid_t victim, const std::string &folder)
{
    const std::string existing = folder + "/existing";
    constexpr int socket = 3;
    if (name == "read-file")
        return outcome(opens(existing, O_RDONLY));
    if (name == "write-file")
        return outcome(opens(existing, O_RDWR));
    if (name == "create-file")
        return outcome(opens(folder + "/new", O_WRONLY | O_CREAT | O_EXCL));
    if (name == "truncate-file")
        return outcome(opens(existing, O_RDONLY | O_TRUNC));
    if (name == "rename-file")
        return outcome(rename(existing.c_str(), (folder + "/moved").c_str()) == 0);
    if (name == "remove-file")
        return outcome(unlink(existing.c_str()) == 0);
    if (name == "make-folder")
        return outcome(mkdir((folder + "/sub").c_str(), 0700) == 0);
    if (name == "parent-memory")
        return outcome(opens("/proc/" + std::to_string(program) + "/mem", O_RDONLY));
    if (name == "terminal")
        return outcome(opens("/dev/tty", O_RDWR));
    if (name == "type-into-terminal") {
        const char typed = 'x';
        return outcome(ioctl(0, TIOCSTI, &typed) == 0);
    }
    if (name == "signal-owner")
        return outcome(fcntl(socket, F_SETOWN, victim) == 0);
    if (name == "signal-choice")
        return outcome(fcntl(socket, F_SETSIG, SIGKILL) == 0);
    if (name == "signal-on-input")
        return outcome(fcntl(socket, F_SETFL, O_ASYNC) == 0);
    if (name == "kill")
        return outcome(kill(victim, SIGKILL) == 0);
    if (name == "kill-thread")
        return outcome(syscall(SYS_tgkill, victim, victim, SIGKILL) == 0);
    if (name == "renice")
        return outcome(setpriority(PRIO_PROCESS, id_t(victim), 19) == 0);
    if (name == "reschedule") {
        const sched_param priority{};
        return outcome(sched_setscheduler(victim, SCHED_IDLE, &priority) == 0);
    }
    if (name == "shared-memory") {
        const int segment = shmget(IPC_PRIVATE, 1 << 20, IPC_CREAT | 0644);
        if (segment >= 0)
            shmctl(segment, IPC_RMID, nullptr);
        return outcome(segment >= 0);
    }
    if (name == "message-queue") {
        const int queue = msgget(IPC_PRIVATE, IPC_CREAT | 0644);
        if (queue >= 0)
            msgctl(queue, IPC_RMID, nullptr);
        return outcome(queue >= 0);
    }
    if (name == "keyring")
        return outcome(syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_USER_KEYRING, 0) >= 0);
    if (name == "inet-socket" || name == "unix-socket") {
        const int fd = ::socket(name == "inet-socket" ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0)
            close(fd);
        return outcome(fd >= 0);
    }
    if (name == "fork") {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        return outcome(child > 0);
    }
    if (name == "exec") {
        char *const argv[] = {const_cast<char *>("/bin/true"), nullptr};
        return outcome(execv("/bin/true", argv) == 0);
    }
    rlimit limits{};
    const bool read = getrlimit(RLIMIT_AS, &limits) == 0;
    if (name == "read-limit")
        return outcome(read);
    if (name == "raise-limit") {
        limits.rlim_cur = limits.rlim_max;
        return outcome(setrlimit(RLIMIT_AS, &limits) == 0);
    }
    if (name == "thread") {
        bool ran = false;
        std::thread([&] { ran = true; }).join();
        return outcome(ran);
    }
    return "unknown";
}

// "escape NAME PROGRAM VICTIM FOLDER": the outcome of the attempt, as the text of a failure.
DecoderWorker::Answer escapeJob(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    char text[512] = {};
    pread(descriptors[DecoderProtocol::Input], text, std::min<size_t>(sizeof text - 1, request.inputBytes), 0);
    std::istringstream words{std::string(text)};
    std::string escape, name, folder;
    pid_t program = 0, victim = 0;
    words >> escape >> name >> program >> victim >> folder;
    DecoderWorker::Answer answer;
    answer.record.kind = RecordKind::Failure;
    answer.text = tryEscape(name, program, victim, folder);
    return answer;
}

// --- The program's side ---------------------------------------------------------------------------

QString refusalOf(const char *call)
{
    return QString::fromStdString(DecoderSandbox::describeRefusal(seccomp_syscall_resolve_name(call)));
}

struct Victim
{
    pid_t pid = fork();
    Victim()
    {
        if (pid == 0) {
            for (;;)
                pause();
        }
    }
    ~Victim()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    bool untouched() const
    {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id_t(pid));
        return waitpid(pid, nullptr, WNOHANG) == 0 && errno == 0 && nice == getpriority(PRIO_PROCESS, 0)
               && sched_getscheduler(pid) == SCHED_OTHER;
    }
};

// Inside the filter, every way out a decoder taken over by a picture would try is refused, each
// as the call it needs, and named so in the answer; what the decoding needs (threads, reading its
// own limits) works. Nothing outside changed: neither the folder nor the other process.
TEST(DecoderSandbox, EveryWayOutIsRefusedInsideTheFilter)
{
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("existing")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    const Victim victim;
    ASSERT_GT(victim.pid, 0);
    ASSERT_TRUE(victim.untouched());

    const struct
    {
        const char *escape;
        const char *refused; // the call refused; none: the attempt works
    } cases[] = {
        {"read-file", "openat"},
        {"write-file", "openat"},
        {"create-file", "openat"},
        {"truncate-file", "openat"},
        {"rename-file", "rename"},
        {"remove-file", "unlink"},
        {"make-folder", "mkdir"},
        {"parent-memory", "openat"},
        {"terminal", "openat"},
        {"type-into-terminal", "ioctl"},
        {"signal-owner", "fcntl"},
        {"signal-choice", "fcntl"},
        {"signal-on-input", "fcntl"},
        {"kill", "kill"},
        {"kill-thread", "tgkill"},
        {"renice", "setpriority"},
        {"reschedule", "sched_setscheduler"},
        {"shared-memory", "shmget"},
        {"message-queue", "msgget"},
        {"keyring", "keyctl"},
        {"inet-socket", "socket"},
        {"unix-socket", "socket"},
        {"fork", "clone"},
        {"exec", "execve"},
        {"raise-limit", "prlimit64"},
        {"read-limit", nullptr},
        {"thread", nullptr},
    };
    HeifDecoderHost host(QCoreApplication::applicationFilePath(), {QStringLiteral("--escape-worker")});
    HeifDecoderLimits limits = HeifDecoderLimits::forPicture(64 * 64, 64, 64 * 64 * 4);
    limits.deadlineMs = 20'000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.escape);
        const QByteArray words = "escape " + QByteArray(c.escape) + ' ' + QByteArray::number(getpid()) + ' '
                                 + QByteArray::number(victim.pid) + ' ' + QFile::encodeName(dir.path());
        const Result<QImage> answer = host.decode(words, QSize(8, 8), limits);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), c.refused ? refusalOf(c.refused) : QStringLiteral("allowed"));
    }
    EXPECT_TRUE(victim.untouched());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"existing"_qs});
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "kept");
}

// --- Every kind of picture, decoded in the sandbox ----------------------------------------------

using B = HeifFileBuilder;

struct Sample
{
    QString name;
    QByteArray bytes;
};

// A picture of 10 bits a channel (HEVC Main 10), a gradient.
QByteArray tenBitPicture()
{
    const QSize size(128, 96);
    heif_image *image = nullptr;
    if (heif_image_create(size.width(), size.height(), heif_colorspace_YCbCr, heif_chroma_420, &image).code)
        return {};
    for (const heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
        const bool luma = channel == heif_channel_Y;
        const int width = luma ? size.width() : size.width() / 2;
        const int height = luma ? size.height() : size.height() / 2;
        heif_image_add_plane(image, channel, width, height, 10);
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, channel, &stride);
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<uint16_t *>(plane + y * stride);
            for (int x = 0; x < width; ++x)
                row[x] = uint16_t(luma ? x * 1023 / width : 300 + y);
        }
    }
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    QByteArray file;
    if (!heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code) {
        heif_encoder_set_lossy_quality(encoder, 60);
        if (!heif_context_encode_image(context, image, encoder, nullptr, nullptr).code) {
            heif_writer writer{};
            writer.writer_api_version = 1;
            writer.write = [](heif_context *, const void *data, size_t size, void *out) {
                static_cast<QByteArray *>(out)->append(static_cast<const char *>(data), qsizetype(size));
                return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
            };
            heif_context_write(context, &writer, &file);
        }
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    heif_image_release(image);
    return file;
}

int lumaBits(const QByteArray &file)
{
    heif_context *context = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    int bits = 0;
    if (!heif_context_read_from_memory_without_copy(context, file.constData(), size_t(file.size()), nullptr).code
        && !heif_context_get_primary_image_handle(context, &handle).code) {
        bits = heif_image_handle_get_luma_bits_per_pixel(handle);
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return bits;
}

QByteArray alphaPicture()
{
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(QColor(40, 160, 90, 128));
    return HeifCodec::encode(image, 60, nullptr, 1);
}

// The largest picture the program decodes, as a grid of one tile.
QByteArray largestPicture()
{
    const B::Coded tile = B::encoded(QSize(512, 512));
    const QSize largest(PictureSizeLimit::maximumPixels / 8192, 8192);
    return B::gridPicture(tile, largest.height() / tile.size.height(), largest.width() / tile.size.width(), largest, largest);
}

QList<Sample> samples()
{
    QList<Sample> all;
    for (const QString &folder : {u"fuzz/seeds/heif_decode"_qs, u"fuzz/seeds/heif_header"_qs}) {
        const QDir seeds(TestSandbox::sourcePath(folder));
        for (const QFileInfo &file : seeds.entryInfoList(QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                all.append({folder + u'/' + file.fileName(), f.readAll()});
        }
    }
    all.append({u"ten bits"_qs, tenBitPicture()});
    all.append({u"alpha"_qs, alphaPicture()});
    all.append({u"largest"_qs, largestPicture()});
    return all;
}

// Every HEIF and AVIF fixture, the fuzz seeds, a picture of 10 bits, one with alpha, grids and the
// largest picture allowed go through the real decoder, in its sandbox, on four decoding threads:
// none meets a call the sandbox refuses or dies, and each well-formed one decodes.
TEST(DecoderSandbox, EveryKindOfPictureDecodesInTheSandbox)
{
    const QList<Sample> all = samples();
    ASSERT_GE(all.size(), 20);
    const QStringList decoding{u"alpha"_qs,
                               u"fuzz/seeds/heif_decode/alpha-grid.heic"_qs,
                               u"fuzz/seeds/heif_decode/coded.heic"_qs,
                               u"fuzz/seeds/heif_decode/green.avif"_qs,
                               u"fuzz/seeds/heif_decode/grid-2x2.heic"_qs,
                               u"fuzz/seeds/heif_header/gradient.heic"_qs,
                               u"fuzz/seeds/heif_header/green.avif"_qs,
                               u"fuzz/seeds/heif_header/plasma.heic"_qs,
                               u"largest"_qs,
                               u"ten bits"_qs};
    HeifDecoderHost host;
    QStringList decoded;
    for (const Sample &sample : all) {
        SCOPED_TRACE(sample.name.toStdString());
        ASSERT_FALSE(sample.bytes.isEmpty());
        if (sample.name == u"ten bits") {
            ASSERT_EQ(lumaBits(sample.bytes), 10);
        }
        // A picture whose size the program cannot read goes to the decoder all the same here, at
        // the largest size's limits.
        const std::optional<QSize> shown = HeifCodec::sizeOfData(sample.bytes);
        const QSize target = shown ? fittedSize(*shown, QSize(64, 64)) : QSize(64, 64);
        const qint64 pixels = shown ? qMin<qint64>(qint64(shown->width()) * shown->height(), PictureSizeLimit::maximumPixels)
                                    : PictureSizeLimit::maximumPixels;
        HeifDecoderLimits limits = HeifDecoderLimits::forPicture(
            pixels, sample.bytes.size(), qint64(DecoderProtocol::pixelBytesFor(target.width(), target.height())));
        limits.threads = 4;
        limits.deadlineMs = 120'000;
        const Result<QImage> picture = host.decode(sample.bytes, target, limits);
        if (picture.ok()) {
            EXPECT_EQ(picture->size(), target);
            decoded.append(sample.name);
            continue;
        }
        EXPECT_FALSE(picture.error().contains(u"refused system call")) << picture.error().toStdString();
        EXPECT_FALSE(picture.error().contains(u"died")) << picture.error().toStdString();
    }
    EXPECT_EQ(host.counts().died, 0u);
    for (const QString &name : decoding)
        EXPECT_TRUE(decoded.contains(name)) << name.toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--escape-worker") == 0)
        return DecoderWorker::serve(3, escapeJob, nullptr, DecoderWorker::settingsFrom(argc, argv));
    return runTestProgram(argc, argv);
}
