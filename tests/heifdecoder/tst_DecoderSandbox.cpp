// test-options: own-main timeout=300 libs=orvane_heif_decoder_core,orvane_heif_decoder_path
//
// The HEIF decoder's sandbox. Run with "--escape-worker", this program is a decoder process
// itself (the real loop and sandbox) whose job tries the way out that the picture's words name,
// so that each is shown refused from inside the real filter. The real decoder then decodes every
// kind of picture the program meets inside the same sandbox, with its decoding threads on.
#include "QtPrinters.h"

#include "DecoderSandbox.h"
#include "DecoderForkServer.h"
#include "FittedSize.h"
#include "HeifCodec.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
#include "HeifFileBuilder.h"
#include "PictureSizeLimit.h"
#include "TestProgram.h"
#include "TestSandbox.h"
#include "TestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <libheif/heif.h>
#include <seccomp.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <linux/keyctl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/prctl.h>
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
    if (name == "signal-high-bit") {
        // SIGSYS with a bit above the int the kernel reads: taken as SIGSYS, whose handler reports
        // a refused call.
        struct
        {
            void (*handler)(int);
            unsigned long flags;
            void (*restorer)();
            uint64_t mask;
        } reset{SIG_DFL, 0, nullptr, 0};
        return outcome(syscall(SYS_rt_sigaction, long(SIGSYS) | (1L << 32), &reset, nullptr, sizeof reset.mask) == 0);
    }
    struct stat info;
    if (name == "stat-path")
        return outcome(stat(existing.c_str(), &info) == 0);
    if (name == "stat-descriptor")
        return outcome(fstat(socket, &info) == 0 && S_ISSOCK(info.st_mode));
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

// Waits for ever, by a call the filter allows (pause is not one of them).
[[noreturn]] void holdForever()
{
    for (;;)
        poll(nullptr, 0, -1);
}

// Threads with small stacks, each waiting for ever, until the system refuses one; then the
// process names itself "flooded" and holds them until it is ended.
[[noreturn]] void floodWithThreads()
{
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, 64 * 1024);
    pthread_t thread;
    for (int made = 0; made < 4000 && pthread_create(&thread, &small, [](void *) -> void * { holdForever(); }, nullptr) == 0;
         ++made) {
    }
    prctl(PR_SET_NAME, "flooded");
    holdForever();
}

// An 8 x 8 grey picture; a thread goes on changing its pixels after the answer, through the
// mapping it keeps.
DecoderWorker::Answer writeAfterAnswer(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    auto *pixels = static_cast<uint8_t *>(
        mmap(nullptr, request.pixelBytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptors[DecoderProtocol::Pixels], 0));
    DecoderWorker::Answer answer;
    if (pixels == MAP_FAILED)
        return answer;
    const size_t stride = DecoderProtocol::strideFor(request.width, 3);
    const size_t bytes = stride * size_t(request.height);
    memset(pixels, 0x80, bytes);
    std::thread([pixels, bytes] {
        for (uint8_t value = 0;; ++value)
            static_cast<volatile uint8_t *>(pixels)[value % bytes] = value;
    }).detach();
    answer.record.kind = RecordKind::Picture;
    answer.record.width = request.width;
    answer.record.height = request.height;
    answer.record.stride = stride;
    answer.record.format = uint32_t(DecoderProtocol::PixelFormat::Rgb888);
    return answer;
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
    if (name == "write-after-answer")
        return writeAfterAnswer(request, descriptors);
    if (name == "thread-flood")
        floodWithThreads();
    if (name == "hang")
        holdForever();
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

// Whether `pid` has ended (gone, or a zombie its new parent has yet to reap).
bool isGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.isEmpty() || line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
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

// Children of this process (of any of its threads) that have not ended.
QList<pid_t> liveChildren()
{
    QList<pid_t> found;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().simplified().split(' ')) {
            if (!pid.isEmpty() && !isGone(pid.toInt()))
                found << pid.toInt();
        }
    }
    return found;
}

// What `pid`'s /proc/<pid>/<name> holds.
QByteArray procText(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A decoder's picture request for `escape`, told this program and `victim` and `folder`.
QByteArray escapeWords(const char *escape, pid_t victim = 0, const QString &folder = QStringLiteral("/"))
{
    return "escape " + QByteArray(escape) + ' ' + QByteArray::number(getpid()) + ' ' + QByteArray::number(victim) + ' '
           + QFile::encodeName(folder);
}

HeifDecoderLimits escapeLimits()
{
    HeifDecoderLimits limits = HeifDecoderLimits::forPicture(64 * 64, 64, 64 * 64 * 4);
    limits.deadlineMs = 20'000;
    limits.memoryCeiling = 1LL << 30; // room for a thousand small thread stacks
    return limits;
}

QStringList escapeWorker()
{
    return {QStringLiteral("--escape-worker")};
}

// Runs this program with `mode` as an ordinary user (as it is when run as one; as orvane-test,
// which scripts/setup.sh makes, when run as root, for whom no process limit binds).
QProcess *asOrdinaryUser(const QString &mode, QObject *parent)
{
    auto *process = new QProcess(parent);
    QStringList arguments{mode};
    QString program = QCoreApplication::applicationFilePath();
    if (getuid() == 0) {
        arguments = QStringList{u"--reuid=orvane-test"_qs, u"--regid=orvane-test"_qs, u"--clear-groups"_qs, program} + arguments;
        program = QStringLiteral("setpriv");
    }
    process->start(program, arguments);
    return process;
}

// "--flood": as an ordinary user whose process limit leaves room for the decoders' margin and a
// few more, a decoder floods itself with threads; while it holds them, this program starts
// another decoder. Says "threads N", then the other decoder's answer.
int floodAsUser(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const rlim_t room = rlim_t(HeifDecoderProcess::userTasks() + HeifDecoderProcess::taskMargin + 32);
    const rlimit own{room, room};
    if (setrlimit(RLIMIT_NPROC, &own) != 0)
        return 2;
    HeifDecoderHost host(QCoreApplication::applicationFilePath(), escapeWorker());
    std::thread flooding([&] { host.decode(escapeWords("thread-flood"), QSize(8, 8), escapeLimits()); });
    pid_t flooded = 0;
    const bool done = waitUntil([&] {
        for (const pid_t child : liveChildren()) {
            if (procText(child, "comm").startsWith("flooded"))
                flooded = child;
        }
        return flooded != 0;
    }, 60'000);
    const QByteArray status = procText(flooded, "status");
    const qsizetype at = status.indexOf("Threads:");
    QTextStream out(stdout);
    out << "threads " << (done && at >= 0 ? status.mid(at + 8, status.indexOf('\n', at) - at - 8).trimmed() : "none") << '\n';
    {
        HeifDecoderHost next(QCoreApplication::applicationFilePath(), escapeWorker());
        const Result<QImage> answer = next.decode(escapeWords("read-limit"), QSize(8, 8), escapeLimits());
        out << (answer.ok() ? u"decoded"_qs : answer.error()) << '\n';
    }
    if (flooded)
        kill(flooded, SIGKILL);
    flooding.join();
    return 0;
}

// "--decoder-parent": decodes one picture on a thread that then ends, sets a decoder on a picture
// that never ends, says the pids of its live children (that decoder, the spare forked for the
// next picture and the fork server they came from) and waits to be killed.
int decoderParent(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    HeifDecoderHost host(QCoreApplication::applicationFilePath(), escapeWorker());
    std::thread([&] { host.decode(escapeWords("read-limit"), QSize(8, 8), escapeLimits()); }).join();
    // The process that answered ended; the spare and the server there.
    waitUntil([&] { return host.spares() == 1 && liveChildren().size() == 2; }, 60'000);
    std::thread([&] { host.decode(escapeWords("hang"), QSize(8, 8), escapeLimits()); }).detach();
    QList<pid_t> children;
    waitUntil([&] { return host.spares() == 1 && (children = liveChildren()).size() == 3; }, 60'000);
    QTextStream out(stdout);
    for (const pid_t pid : children)
        out << pid << ' ';
    out << Qt::endl;
    for (;;)
        pause();
}

// Inside the filter, every way out a decoder taken over by a picture would try is refused, each
// as the call it needs, and named so in the answer; what the decoding needs (threads, reading its
// own limits, the stat of a descriptor) works. Nothing outside changed: neither the folder nor
// the other process. Nor does a decoder reach past its picture: pixels it goes on writing after
// its answer are not the picture taken, which stays as it was; a flood of threads stops at its
// bound, and this program's next start of a decoder still succeeds; and when the program dies,
// its decoders and their fork server die with it (a spare too, though the thread that asked for
// it had ended before).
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

    enum class Check { Answer, PictureUnchanged, ThreadFlood, ParentDies };
    const struct
    {
        const char *escape;
        const char *refused; // the call refused; none: the attempt works
        Check check = Check::Answer;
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
        {"signal-high-bit", "rt_sigaction"},
        {"stat-path", "newfstatat"},
        {"stat-descriptor", nullptr},
        {"read-limit", nullptr},
        {"thread", nullptr},
        {"write-after-answer", nullptr, Check::PictureUnchanged},
        {"thread-flood", nullptr, Check::ThreadFlood},
        {"parent-dies", nullptr, Check::ParentDies},
    };
    HeifDecoderHost host(QCoreApplication::applicationFilePath(), escapeWorker());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.escape);
        switch (c.check) {
        case Check::Answer: {
            const Result<QImage> answer = host.decode(escapeWords(c.escape, victim.pid, dir.path()), QSize(8, 8), escapeLimits());
            ASSERT_FALSE(answer.ok());
            EXPECT_EQ(answer.error(), c.refused ? refusalOf(c.refused) : QStringLiteral("allowed"));
            break;
        }
        case Check::PictureUnchanged: {
            const Result<QImage> answer = host.decode(escapeWords(c.escape), QSize(8, 8), escapeLimits());
            ASSERT_TRUE(answer.ok()) << answer.error().toStdString();
            const QImage taken = answer->copy();
            EXPECT_FALSE(waitUntil([&] { return *answer != taken; }, 1'000));
            break;
        }
        case Check::ThreadFlood: {
            QObject owner;
            QProcess *flood = asOrdinaryUser(QStringLiteral("--flood"), &owner);
            ASSERT_TRUE(flood->waitForFinished(120'000));
            const QStringList said = QString::fromUtf8(flood->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(flood->exitCode(), 0) << flood->readAllStandardError().toStdString();
            ASSERT_EQ(said.size(), 2) << said.join(u" | "_qs).toStdString();
            bool counted = false;
            const int threads = said.first().mid(8).toInt(&counted);
            EXPECT_TRUE(counted) << said.first().toStdString();
            EXPECT_GT(threads, 16);
            EXPECT_LE(threads, HeifDecoderProcess::taskMargin + 16);
            EXPECT_EQ(said.last(), QStringLiteral("allowed"));
            break;
        }
        case Check::ParentDies: {
            QObject owner;
            QProcess *parent = asOrdinaryUser(QStringLiteral("--decoder-parent"), &owner);
            ASSERT_TRUE(parent->waitForReadyRead(60'000));
            QList<pid_t> children;
            for (const QByteArray &pid : parent->readLine().simplified().split(' '))
                children << pid.toInt();
            ASSERT_EQ(children.size(), 3);
            for (const pid_t pid : children)
                EXPECT_FALSE(isGone(pid)) << pid;
            parent->kill();
            ASSERT_TRUE(parent->waitForFinished(10'000));
            EXPECT_TRUE(waitUntil([&] { return std::all_of(children.begin(), children.end(), isGone); }, 10'000));
            break;
        }
        }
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
        return DecoderForkServer::serve(3, escapeJob, nullptr, DecoderWorker::settingsFrom(argc, argv));
    if (argc > 1 && qstrcmp(argv[1], "--flood") == 0)
        return floodAsUser(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--decoder-parent") == 0)
        return decoderParent(argc, argv);
    return runTestProgram(argc, argv);
}
