// test-options: own-main libs=orvane_heif_decoder_core,orvane_heif_decoder_path
//
// The HEIF decoder processes as the program uses them. Run with "--fake-decoder", this program
// is a decoder process itself: the real process (its limits, sandbox, descriptors, how it keeps
// going or ends), with a job that does what the picture's first word says (crash, hang, report
// its descriptors...), so that what the program makes of each ending is shown without a picture
// that really crashes libheif.
#include "QtPrinters.h"

#include "DecoderRecord.h"
#include "DecoderForkServer.h"
#include "DescriptorMessage.h"
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "HeifCodec.h"
#include "HeifDecoderBudget.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
#include "ImageFileManager.h"
#include "LogCapture.h"
#include "Shared.h"
#include "TestProgram.h"
#include "TestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using DecoderProtocol::Record;
using DecoderProtocol::RecordKind;

// --- The fake decoder's side (runs in its children) ---------------------------------------------

// A grey picture of the size asked for, its first four bytes the pid of the process that made it.
DecoderWorker::Answer greyPicture(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    const size_t stride = DecoderProtocol::strideFor(request.width, 3);
    void *pixels = mmap(nullptr, request.pixelBytes, PROT_WRITE, MAP_SHARED, descriptors[DecoderProtocol::Pixels], 0);
    memset(pixels, 0x80, stride * size_t(request.height));
    const pid_t self = getpid();
    memcpy(pixels, &self, sizeof self);
    munmap(pixels, request.pixelBytes);
    DecoderWorker::Answer answer;
    answer.record.kind = RecordKind::Picture;
    answer.record.width = request.width;
    answer.record.height = request.height;
    answer.record.stride = stride;
    answer.record.format = uint32_t(DecoderProtocol::PixelFormat::Rgb888);
    return answer;
}

constexpr int socketOfTheFake = 3;

DecoderWorker::Answer fakeJob(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    char text[256] = {};
    pread(descriptors[DecoderProtocol::Input], text, qMin<size_t>(sizeof text - 1, request.inputBytes), 0);
    const std::string word(text, strcspn(text, " "));
    const std::string rest = word.size() < strlen(text) ? std::string(text + word.size() + 1) : std::string();
    if (word == "crash")
        raise(SIGSEGV);
    if (word == "hang") {
        for (;;)
            pause();
    }
    if (word == "closeAndPause") {
        close(socketOfTheFake);
        for (;;)
            pause();
    }
    if (word == "spin") {
        std::atomic<unsigned> spins{0};
        for (;;)
            spins.fetch_add(1, std::memory_order_relaxed);
    }
    if (word == "flood") {
        Record dying;
        dying.kind = RecordKind::Dying;
        dying.sequence = request.sequence;
        for (;;)
            DecoderRecord::write(socketOfTheFake, dying);
    }
    if (word == "silent")
        _exit(3);
    if (word == "report") {
        DecoderWorker::Answer failure;
        failure.record.kind = RecordKind::Failure;
        failure.text = rest;
        return failure;
    }
    if (word == "grow") // by as many MiB, kept (mapped, not touched), and saying nothing of it
        mmap(nullptr, size_t(std::stoul(rest)) << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    DecoderWorker::Answer answer = greyPicture(request, descriptors);
    if (word == "twice") {
        answer.record.sequence = request.sequence;
        DecoderRecord::write(socketOfTheFake, answer.record);
    }
    return answer;
}

// --- The program's side ---------------------------------------------------------------------------

HeifDecoderHost *fakeHost()
{
    static HeifDecoderHost host(QCoreApplication::applicationFilePath(), {QStringLiteral("--fake-decoder")});
    return &host;
}

// The process that decoded `image` (a grey picture of the fake's).
pid_t answeredBy(const QImage &image)
{
    pid_t pid = 0;
    memcpy(&pid, image.constBits(), sizeof pid);
    return pid;
}

// A deadline a loaded machine meets; the one case that must miss it has a short one.
HeifDecoderLimits quickLimits(int deadlineMs = 20'000, int cpuSeconds = 0)
{
    HeifDecoderLimits limits = HeifDecoderLimits::forPicture(64 * 64, 64, 64 * 64 * 4);
    limits.deadlineMs = deadlineMs;
    if (cpuSeconds > 0)
        limits.cpuSeconds = cpuSeconds;
    return limits;
}

// Room for a fake that grows by some hundred MiB.
HeifDecoderLimits roomyLimits()
{
    HeifDecoderLimits limits = quickLimits();
    limits.memoryCeiling = 512LL << 20;
    return limits;
}

Result<QImage> fake(const QByteArray &word, HeifDecoderLimits limits = quickLimits())
{
    return fakeHost()->decode(word, QSize(64, 64), limits);
}

// What a /proc descriptor link says ("pipe:[123]", "/dev/null"...), as it says it.
QString linkTarget(const QString &link)
{
    char target[512] = {};
    const ssize_t length = readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
    return length > 0 ? QString::fromLocal8Bit(target, length) : QString();
}

QString linkOf(int fd)
{
    return linkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

bool isZombie(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

enum class Role { Decoder, ForkServer };

// The children of this test's whose command line holds `argument`: the decoders, or the fork
// servers they are forked from (each leads a session of its own; its decoders are in it).
QList<pid_t> childrenWith(const QByteArray &argument, Role role = Role::Decoder)
{
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid pgrp session ...: the name may hold spaces, the last ')' ends it.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const bool leadsSession = fields.value(3).toInt() == pid;
        if (fields.size() > 3 && fields.at(1).toInt() == getpid() && !isZombie(pid)
            && leadsSession == (role == Role::ForkServer) && commandLine.readAll().split('\0').contains(argument))
            found << pid;
    }
    return found;
}

// This test's children that have ended and wait to be reaped.
QList<pid_t> zombieChildren()
{
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) == "Z" && fields.at(1).toInt() == getpid())
            found << entry.toInt();
    }
    return found;
}

// A well-formed picture that is small as a file and large to decode: one colour.
const QByteArray &largeOneColourPicture()
{
    static const QByteArray bytes = [] {
        QImage image(2048, 2048, QImage::Format_RGB32);
        image.fill(QColor(20, 140, 90));
        return HeifCodec::encode(image, 50, nullptr, 1);
    }();
    return bytes;
}

// A decoder that crashes, hangs past its deadline, closes its socket and lingers, floods the
// program with records, spins ignoring its soft CPU limit or ends without a word is one clear
// error for that picture, within its deadline, counted by its kind and logged once; the next
// picture is decoded (by another process: one that failed is not used again).
TEST(HeifDecoderHost, ADecoderThatDiesOrHangsIsOneErrorAndTheNextPictureDecodes)
{
    LogCapture log("orvane.decoder");
    const struct
    {
        const char *word;
        int deadlineMs;
        const char *reason;
        quint64 HeifDecoderHost::Counts::*kind;
        int cpuSeconds = 0; // 0: as worked out
    } cases[] = {
        {"crash", 20'000, "the decoder died (signal 11)", &HeifDecoderHost::Counts::died},
        {"hang", 500, "the decoder took longer than 0.5 s", &HeifDecoderHost::Counts::pastDeadline},
        {"closeAndPause", 1'500, "the decoder took longer than 1.5 s", &HeifDecoderHost::Counts::pastDeadline},
        {"flood", 20'000, "the decoder said more than an answer", &HeifDecoderHost::Counts::died},
        // The fakes ignore SIGXCPU: only the hard CPU limit ends this one, long before its deadline.
        {"spin", 60'000, "the decoder ran out of CPU time (1 s)", &HeifDecoderHost::Counts::outOfCpuTime, 1},
        {"silent", 20'000, "the decoder ended without an answer", &HeifDecoderHost::Counts::died},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const HeifDecoderHost::Counts before = fakeHost()->counts();
        LogCapture::lines().clear();
        QElapsedTimer took;
        took.start();
        const Result<QImage> failed = fake(c.word, quickLimits(c.deadlineMs, c.cpuSeconds));
        // Its deadline, and the start of a process on a loaded machine at most.
        EXPECT_LT(took.elapsed(), c.deadlineMs + 20'000);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), QString::fromUtf8(c.reason));
        const HeifDecoderHost::Counts after = fakeHost()->counts();
        EXPECT_EQ(after.*c.kind, before.*c.kind + 1);
        EXPECT_EQ(after.failed, before.failed + 1);
        EXPECT_EQ(LogCapture::starting(QStringLiteral("HEIF picture")),
                  QStringList{u"HEIF picture could not be read: " + QString::fromUtf8(c.reason)});

        const Result<QImage> next = fake("picture");
        ASSERT_TRUE(next.ok()) << next.error().toStdString();
        EXPECT_EQ(next->size(), QSize(64, 64));
        EXPECT_EQ(next->pixelColor(10, 10), QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(fakeHost()->counts().processes, after.processes + 1);
    }
    EXPECT_EQ(fakeHost()->inFlight(), 0);
}

// What the decoder says of a picture it could not read reaches the log and the caller with every
// control character written out: no terminal escape acts, no line is forged.
TEST(HeifDecoderHost, TheDecodersOwnWordsAreLoggedQuoted)
{
    LogCapture log("orvane.decoder");
    const Result<QImage> failed = fake("report red \x1b[31mtext\nHEIF picture could not be read: forged\r\x7f");
    ASSERT_FALSE(failed.ok());
    const QString quoted = u"red \\x1b[31mtext\\x0aHEIF picture could not be read: forged\\x0d\\x7f"_qs;
    EXPECT_EQ(failed.error(), quoted);
    EXPECT_EQ(LogCapture::starting(QStringLiteral("HEIF picture")), QStringList{u"HEIF picture could not be read: " + quoted});
}

// No process sees a second picture: each picture is decoded by a process of its own, started
// ahead of it (a spare, so that its start is off the picture's path), and the process ends with
// its answer. A spare that went meanwhile (killed, say) is replaced by a new process.
TEST(HeifDecoderHost, EachPictureHasAProcessOfItsOwnStartedAhead)
{
    HeifDecoderHost host(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--fake-decoder"), QStringLiteral("--idle-ms"), QStringLiteral("600003")});
    QList<pid_t> answered;
    for (int i = 0; i < 3; ++i) {
        const Result<QImage> picture = host.decode("picture", QSize(8, 8), quickLimits());
        ASSERT_TRUE(picture.ok()) << picture.error().toStdString();
        const pid_t by = answeredBy(*picture);
        EXPECT_FALSE(answered.contains(by));
        answered << by;
        EXPECT_TRUE(waitUntil([&] { return !childrenWith("600003").contains(by); })) << "the process that answered ended";
    }
    // The first picture's process and a spare for each picture.
    EXPECT_EQ(host.counts().processes, 4u);
    QList<pid_t> spare;
    ASSERT_TRUE(waitUntil([&] { return host.spares() == 1 && (spare = childrenWith("600003")).size() == 1; }));
    EXPECT_FALSE(answered.contains(spare.first()));
    Result<QImage> picture = host.decode("picture", QSize(8, 8), quickLimits());
    ASSERT_TRUE(picture.ok()) << picture.error().toStdString();
    EXPECT_EQ(answeredBy(*picture), spare.first());

    ASSERT_TRUE(waitUntil([&] { return host.spares() == 1 && (spare = childrenWith("600003")).size() == 1; }));
    ASSERT_EQ(kill(spare.first(), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return isZombie(spare.first()); }));
    picture = host.decode("picture", QSize(8, 8), quickLimits());
    ASSERT_TRUE(picture.ok()) << picture.error().toStdString();
    EXPECT_NE(answeredBy(*picture), spare.first());

    // A fork server that went is started again: the spare it forked before takes the next
    // picture, a new server's decoder the one after.
    const QList<pid_t> server = childrenWith("600003", Role::ForkServer);
    ASSERT_EQ(server.size(), 1);
    ASSERT_EQ(kill(server.first(), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return isZombie(server.first()); }));
    for (int i = 0; i < 2; ++i) {
        picture = host.decode("picture", QSize(8, 8), quickLimits());
        ASSERT_TRUE(picture.ok()) << picture.error().toStdString();
    }
    const QList<pid_t> restarted = childrenWith("600003", Role::ForkServer);
    ASSERT_EQ(restarted.size(), 1);
    EXPECT_NE(restarted.first(), server.first());
    EXPECT_EQ(host.counts().decoded, 7u);
    EXPECT_EQ(host.counts().failed, 0u);
}

// A fork server that stops answering (stopped, as a debugger or a frozen session stops it) holds
// the starts waiting behind it no longer than a fork's answer may take, not as long as a server's
// start: it is ended, a new server forks the next decoders, and no picture fails.
TEST(HeifDecoderHost, AStoppedForkServerHoldsTheStartsBehindItBriefly)
{
    HeifDecoderHost host(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--fake-decoder"), QStringLiteral("--idle-ms"), QStringLiteral("600004")});
    ASSERT_TRUE(host.decode("picture", QSize(8, 8), quickLimits()).ok());
    QList<pid_t> stopped;
    ASSERT_TRUE(waitUntil([&] {
        return host.spares() == 1 && (stopped = childrenWith("600004", Role::ForkServer)).size() == 1;
    }));
    ASSERT_EQ(kill(stopped.first(), SIGSTOP), 0);

    QElapsedTimer took;
    took.start();
    // The spare's picture, then one that waits for the decoder asked of the stopped server.
    for (int i = 0; i < 2; ++i) {
        const Result<QImage> picture = host.decode("picture", QSize(8, 8), quickLimits());
        ASSERT_TRUE(picture.ok()) << picture.error().toStdString();
    }
    // The answer's own deadline, and a new server's start on a loaded machine: far below the
    // 20 s a server's start may take.
    EXPECT_LT(took.elapsed(), HeifDecoderForkServer::forkAnswerMs + 8'000);
    const QList<pid_t> servers = childrenWith("600004", Role::ForkServer);
    ASSERT_EQ(servers.size(), 1);
    EXPECT_NE(servers.first(), stopped.first());
    EXPECT_TRUE(isProcessGone(stopped.first()));
    EXPECT_EQ(host.counts().failed, 0u);
}

// A decoder whose fork answer was lost (the server forked it, then answered too late or not at
// all) is a child of this program's that nothing names: it is ended and reaped with its server,
// and no zombie is left. The decoder that server named before is left to its picture.
TEST(HeifDecoderHost, ADecoderWhoseForkAnswerWasLostIsReaped)
{
    HeifDecoderHost host(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--forgetful-fork-server"), QStringLiteral("--idle-ms"), QStringLiteral("600005")});
    // The server's first answer names this picture's decoder; the decoder it forks for the spare
    // goes unnamed, and the server is given up on while this picture is still at work.
    const Result<QImage> hung = host.decode("hang", QSize(8, 8), quickLimits(HeifDecoderForkServer::forkAnswerMs * 2));
    ASSERT_FALSE(hung.ok());
    EXPECT_EQ(hung.error(), QStringLiteral("the decoder took longer than 4 s"));
    EXPECT_EQ(host.counts().died, 0u);
    // The spare comes from a new server.
    ASSERT_TRUE(waitUntil([&] { return host.spares() == 1; }, 30'000));
    EXPECT_EQ(childrenWith("600005", Role::ForkServer).size(), 1);
    EXPECT_EQ(childrenWith("600005").size(), 1);
    EXPECT_TRUE(waitUntil([] { return zombieChildren().isEmpty(); }))
        << "left unreaped: " << QDebug::toString(zombieChildren()).toStdString();
}

// A fork server's word is checked too: a decoder it names that is no child of this program's is
// not taken on (so never limited or killed here), and the picture fails clearly.
TEST(HeifDecoderHost, ADecoderNamedByTheServerMustBeAChildOfTheProgram)
{
    HeifDecoderHost host(QCoreApplication::applicationFilePath(), {QStringLiteral("--lying-fork-server")});
    const Result<QImage> picture = host.decode("picture", QSize(8, 8), quickLimits());
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.error(),
              QStringLiteral("the HEIF decoder could not be started: the fork server named no process of this program's"));
    EXPECT_EQ(host.counts().failed, 1u);
}

// A spare holds no picture's memory, so nothing of the decoders' budget (the memory a picture
// took went with its process); it is ended once idle for a while by the program's own clock,
// whatever it does itself, and so is the fork server it came from.
TEST(HeifDecoderHost, AnIdleSpareAndItsServerAreEndedByTheProgramsClock)
{
    ScopedFakeTime time;
    constexpr qint64 mib = 1024 * 1024;
    HeifDecoderBudget budget(1024 * mib);
    Shared<HeifDecoderBudget>::replace(&budget);
    const auto realBudget = qScopeGuard([] { Shared<HeifDecoderBudget>::reset(); });
    HeifDecoderHost host(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--fake-decoder"), QStringLiteral("--idle-ms"), QStringLiteral("600002")});

    ASSERT_TRUE(host.decode("grow 100", QSize(8, 8), roomyLimits()).ok());
    ASSERT_TRUE(waitUntil([&] { return host.spares() == 1 && childrenWith("600002").size() == 1; }));
    EXPECT_EQ(childrenWith("600002", Role::ForkServer).size(), 1);
    // Their ends are on the clock: the server's after each of the two decoders it forked (the
    // first picture's and the spare), the spare's once it was kept; each asked for before the
    // spare is seen kept, so on the clock once what was posted to this thread has run.
    QCoreApplication::processEvents();
    ASSERT_GE(time.scheduler().pendingCount(), 3) << "their ends are on the clock";
    EXPECT_EQ(budget.inUse(), 0);

    time.scheduler().advance(DecoderProtocol::idleMs - 1);
    EXPECT_EQ(childrenWith("600002").size(), 1);
    EXPECT_EQ(childrenWith("600002", Role::ForkServer).size(), 1);
    time.scheduler().advance(1);
    EXPECT_EQ(host.spares(), 0);
    EXPECT_TRUE(childrenWith("600002").isEmpty());
    EXPECT_TRUE(childrenWith("600002", Role::ForkServer).isEmpty());

    // The next picture starts another server.
    ASSERT_TRUE(host.decode("picture", QSize(8, 8), quickLimits()).ok());
    EXPECT_EQ(childrenWith("600002", Role::ForkServer).size(), 1);
}

// What each open descriptor of a process leads to, seen from outside.
QMap<int, QString> descriptorsOf(pid_t pid)
{
    QMap<int, QString> map;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        map.insert(fd.fileName().toInt(), linkTarget(fd.filePath()));
    return map;
}

// A decoder process holds no descriptor of the program but its own: a pipe, a file and a socket
// the program left open without close-on-exec do not reach it. It holds its standard streams on
// /dev/null and its socket, and while it decodes, the picture's input and pixel memory. Nor does it share the program's session (and so its
// terminal) or its environment.
TEST(HeifDecoderHost, NoDescriptorOfTheProgramReachesTheDecoder)
{
    QTemporaryDir dir;
    int leakyPipe[2];
    ASSERT_EQ(pipe(leakyPipe), 0);
    const int leakyFile = open(QFile::encodeName(dir.filePath(QStringLiteral("leak"))).constData(), O_WRONLY | O_CREAT, 0600);
    const int leakySocket = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(leakyFile, 0);
    ASSERT_GE(leakySocket, 0);
    const QStringList leaks{linkOf(leakyPipe[0]), linkOf(leakyPipe[1]), linkOf(leakyFile), linkOf(leakySocket)};
    qputenv("ORVANE_DEVICE_TOKEN", "not for the decoder");

    // The real decoder, started here beside the leaks: the spare left after a picture, and the
    // fork server it came from.
    HeifDecoderHost real;
    Shared<HeifDecoderHost>::replace(&real);
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_EQ(HeifCodec::decode(HeifCodec::encode(picture, 50)).size(), QSize(32, 32));
    const QByteArray decoderPath = QFile::encodeName(QStringLiteral(ORVANE_HEIF_DECODER_PATH));
    QList<pid_t> kept, server;
    ASSERT_TRUE(waitUntil([&] {
        kept = childrenWith(decoderPath);
        server = childrenWith(decoderPath, Role::ForkServer);
        return real.spares() == 1 && kept.size() == 1 && server.size() == 1;
    }));
    // Once ready: set up, it opens nothing more.
    ASSERT_TRUE(waitUntil([&] { return descriptorsOf(kept.first()).size() == 4; }));
    const QMap<int, QString> idle = descriptorsOf(kept.first());
    for (const QMap<int, QString> &descriptors : {idle, descriptorsOf(server.first())}) {
        EXPECT_EQ(descriptors.keys(), (QList<int>{0, 1, 2, 3}));
        for (int fd : {0, 1, 2})
            EXPECT_EQ(descriptors.value(fd), QStringLiteral("/dev/null"));
        EXPECT_TRUE(descriptors.value(3).startsWith(u"socket:")) << descriptors.value(3).toStdString();
    }
    // After the name: state, parent, process group, session. The server leads a session of its
    // own, and its decoders are in it.
    for (const pid_t pid : {kept.first(), server.first()}) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        ASSERT_TRUE(stat.open(QIODevice::ReadOnly) && environment.open(QIODevice::ReadOnly));
        const QByteArray line = stat.readAll();
        EXPECT_EQ(line.mid(line.lastIndexOf(')') + 2).split(' ').value(3).toInt(), server.first());
        // Its heap's pages and its libraries bound at its start only.
        EXPECT_EQ(environment.readAll(), QByteArray("GLIBC_TUNABLES=glibc.malloc.hugetlb=1\0LD_BIND_NOW=1\0", 52));
    }
    Shared<HeifDecoderHost>::reset();
    qunsetenv("ORVANE_DEVICE_TOKEN");

    // While it decodes (its sandbox lets it open nothing, so from outside).
    HeifDecoderHost host(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--fake-decoder"), QStringLiteral("--idle-ms"), QStringLiteral("4242")});
    std::thread decoding([&] { host.decode("hang", QSize(8, 8), quickLimits()); });
    QMap<int, QString> working;
    EXPECT_TRUE(waitUntil([&] {
        // The one at work (beside it, the spare for the next picture).
        for (const pid_t decoder : childrenWith("4242")) {
            if ((working = descriptorsOf(decoder)).size() == 6)
                return true;
        }
        return false;
    }));
    for (const pid_t busy : childrenWith("4242"))
        kill(busy, SIGKILL);
    decoding.join();
    EXPECT_EQ(working.keys(), (QList<int>{0, 1, 2, 3, 4, 5})) << QStringList(working.values()).join(u' ').toStdString();
    EXPECT_EQ(working.values().count(QStringLiteral("/dev/null")), 3);
    EXPECT_TRUE(working.value(3).startsWith(u"socket:")) << working.value(3).toStdString();
    EXPECT_EQ(working.values().filter(u"memfd:orvane-heif-input"_qs).size(), 1);
    EXPECT_EQ(working.values().filter(u"memfd:orvane-heif-pixels"_qs).size(), 1);
    for (const QString &leak : leaks) {
        EXPECT_FALSE(idle.values().contains(leak)) << leak.toStdString();
        EXPECT_FALSE(working.values().contains(leak)) << leak.toStdString();
    }
    for (int fd : {leakyPipe[0], leakyPipe[1], leakyFile, leakySocket})
        close(fd);
}

// A well-formed picture whose decode really needs more memory than its decoder may have is
// stopped by the kernel at the ceiling: one clear error, counted and logged as such, and with the
// ceiling worked out as usual the same picture then decodes.
TEST(HeifDecoderHost, ADecodeLargerThanItsCeilingIsStoppedThere)
{
    HeifDecoderHost host;
    Shared<HeifDecoderHost>::replace(&host);
    LogCapture log("orvane.decoder");
    const QByteArray &picture = largeOneColourPicture();
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_LT(picture.size(), 64 * 1024);

    // 2048 x 2048 pixels take about 40 MiB to decode; the ceiling lowered for the test is 24.
    HeifDecoderLimits::setCeilingForTests(24 * 1024 * 1024);
    QString why;
    EXPECT_TRUE(HeifCodec::decode(picture, QSize(64, 64), &why).isNull());
    HeifDecoderLimits::setCeilingForTests(0);
    EXPECT_EQ(why, QStringLiteral("the decoder stopped at its memory ceiling (24 MiB)"));
    EXPECT_EQ(host.counts().stoppedAtCeiling, 1u);
    EXPECT_EQ(LogCapture::starting(QStringLiteral("HEIF picture could not be read: the decoder stopped at its memory ceiling")).size(), 1);

    const QImage decoded = HeifCodec::decode(picture, QSize(64, 64), &why);
    EXPECT_EQ(decoded.size(), QSize(64, 64)) << why.toStdString();
    EXPECT_EQ(host.counts().decoded, 1u);
    Shared<HeifDecoderHost>::reset();
}

// Decoders in flight hold their ceilings from the memory budget: with room for one ceiling,
// pictures decoded from several threads wait their turn and run one at a time; with the budget
// all taken, none starts at all.
TEST(HeifDecoderHost, TheMemoryBudgetBoundsTheDecodersInFlight)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    const QByteArray picture = HeifCodec::encode(image, 50, nullptr, 1);
    const qint64 ceiling = HeifDecoderLimits::forPicture(640 * 480, picture.size(), DecoderProtocol::pixelBytesFor(64, 48))
                               .memoryCeiling;
    HeifDecoderBudget budget(ceiling + ceiling / 2);
    std::optional<HeifDecoderHost> host(std::in_place);
    Shared<HeifDecoderBudget>::replace(&budget);
    Shared<HeifDecoderHost>::replace(&*host);

    std::optional<DecodeBudget::Ticket> all(budget.acquire(0));
    std::atomic<int> decoded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { decoded += HeifCodec::decode(picture, QSize(64, 64)).size() == QSize(64, 48); });
    EXPECT_TRUE(waitUntil([&] { return budget.waiting() == 4; }));
    EXPECT_EQ(host->counts().started, 0u);
    all.reset();
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(decoded, 4);
    EXPECT_EQ(host->counts().started, 4u);
    EXPECT_EQ(host->peakInFlight(), 1);
    Shared<HeifDecoderHost>::reset();
    host.reset(); // with the processes it kept
    EXPECT_EQ(budget.inUse(), 0);
    Shared<HeifDecoderBudget>::reset();
}

// A fork server that names this program itself (its parent) as the decoder it forked.
int lyingForkServer()
{
    for (;;) {
        DecoderProtocol::Fork request;
        UniqueFd decoderSocket;
        if (DescriptorMessage::receive(socketOfTheFake, &request, sizeof request, &decoderSocket, 1).bytes <= 0)
            return 0;
        DecoderProtocol::Forked answer;
        answer.sequence = request.sequence;
        answer.pid = getppid();
        send(socketOfTheFake, &answer, sizeof answer, MSG_NOSIGNAL);
    }
}

// A fork server that answers its first request only: it forks a decoder for every later one, a
// child of the program's as the real server's are, and never names it.
int forgetfulForkServer(const DecoderWorker::Settings &settings)
{
    for (bool first = true;; first = false) {
        DecoderProtocol::Fork request;
        UniqueFd decoderSocket;
        if (DescriptorMessage::receive(socketOfTheFake, &request, sizeof request, &decoderSocket, 1).bytes <= 0)
            return 0;
        const pid_t pid = pid_t(syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr));
        if (pid == 0) {
            if (dup2(decoderSocket.get(), socketOfTheFake) != socketOfTheFake)
                _exit(1);
            closefrom(socketOfTheFake + 1);
            _exit(DecoderWorker::serve(socketOfTheFake, fakeJob, nullptr, settings));
        }
        if (first) {
            DecoderProtocol::Forked answer;
            answer.sequence = request.sequence;
            answer.pid = pid;
            send(socketOfTheFake, &answer, sizeof answer, MSG_NOSIGNAL);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--lying-fork-server") == 0)
        return lyingForkServer();
    if (argc > 1 && qstrcmp(argv[1], "--forgetful-fork-server") == 0)
        return forgetfulForkServer(DecoderWorker::settingsFrom(argc, argv));
    if (argc > 1 && qstrcmp(argv[1], "--fake-decoder") == 0) {
        signal(SIGXCPU, SIG_IGN); // as a decoder that was taken over may
        return DecoderForkServer::serve(socketOfTheFake, fakeJob, nullptr, DecoderWorker::settingsFrom(argc, argv));
    }
    return runTestProgram(argc, argv);
}
