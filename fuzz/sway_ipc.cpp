// What comes over sway's IPC socket: frames taken off a stream that arrives in chunks (the first
// byte gives their size), and each frame's JSON payload read as the reply or event of its type.
#include "FuzzInput.h"

#include "SwayIpc.h"
#include "SwayReply.h"

namespace {

void read(const SwayIpc::Frame &frame)
{
    switch (frame.type) {
    case SwayIpc::GetOutputs:
        (void)SwayReply::outputFor(frame.payload, QStringLiteral("eDP-1"), QPoint(0, 0));
        (void)SwayReply::outputFor(frame.payload, QStringLiteral("XWAYLAND0"), QPoint(1920, 0));
        break;
    case SwayIpc::RunCommand:
        (void)SwayReply::commandResult(frame.payload);
        break;
    case SwayIpc::WorkspaceEvent:
        (void)SwayReply::isFocusChange(frame.payload);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype chunk = qsizetype(data[0]) + 1;
    const QByteArray stream = FuzzInput::bytes(data + 1, size - 1);
    QByteArray buffer;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        buffer += stream.mid(at, chunk);
        for (;;) {
            const auto frame = SwayIpc::takeFrame(buffer);
            if (!frame)
                return 0; // the stream is broken: nothing after it is read
            if (!*frame)
                break;
            read(**frame);
        }
    }
    return 0;
}
