#include "QtPrinters.h"
#include "SwayIpc.h"
#include "SwayReply.h"

#include <gtest/gtest.h>

#include <cstring>

// Frames come off the socket's byte stream one whole frame at a time; a stream that does not
// start with a frame, or announces a payload beyond the limit, is refused at once rather than
// waited on.
TEST(SwayIpc, FramesAreTakenWholeFromTheStream)
{
    const QByteArray outputs = SwayIpc::frame(SwayIpc::GetOutputs, R"([{"name":"eDP-1"}])");
    const QByteArray event = SwayIpc::frame(SwayIpc::WorkspaceEvent, R"({"change":"focus"})");
    QByteArray huge = SwayIpc::frame(SwayIpc::GetOutputs, {});
    const quint32 length = SwayIpc::maxPayloadBytes + 1;
    std::memcpy(huge.data() + 6, &length, 4);
    struct Case {
        const char *name;
        QByteArray buffer;
        std::optional<quint32> type; // of the frame taken; none when there is none yet
        bool fails;
        QByteArray left;
    };
    const Case cases[] = {
        {"empty", {}, {}, false, {}},
        {"part of the magic", "i3-", {}, false, "i3-"},
        {"part of the header", outputs.left(10), {}, false, outputs.left(10)},
        {"part of the payload", outputs.chopped(1), {}, false, outputs.chopped(1)},
        {"one frame", outputs, SwayIpc::GetOutputs, false, {}},
        {"a frame and part of the next", outputs + event.left(3), SwayIpc::GetOutputs, false, event.left(3)},
        {"no magic", "HTTP/1.1 200 OK\r\n", {}, true, {}},
        {"a wrong first byte", "x3-ipc", {}, true, {}},
        {"a payload beyond the limit", huge, {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray buffer = c.buffer;
        const auto frame = SwayIpc::takeFrame(buffer);
        ASSERT_EQ(frame.ok(), !c.fails);
        if (c.fails)
            continue;
        ASSERT_EQ(frame->has_value(), c.type.has_value());
        if (c.type)
            EXPECT_EQ((*frame)->type, *c.type);
        EXPECT_EQ(buffer, c.left);
    }
}

// The payloads: the output by name or by position, only plain connector names, and every
// command's outcome.
TEST(SwayIpc, RepliesAreRead)
{
    const QByteArray outputs = R"([{"name":"DP-1","active":false,"rect":{"x":0,"y":0}},
                                    {"name":"eDP-1","rect":{"x":0,"y":0}},
                                    {"name":"HDMI-A-1","active":true,"rect":{"x":1920,"y":0}}])";
    EXPECT_EQ(SwayReply::outputFor(outputs, QStringLiteral("HDMI-A-1"), {}), Result<QString>(QStringLiteral("HDMI-A-1")));
    EXPECT_EQ(SwayReply::outputFor(outputs, QStringLiteral("XWAYLAND0"), {0, 0}), Result<QString>(QStringLiteral("eDP-1")));
    EXPECT_FALSE(SwayReply::outputFor(outputs, QStringLiteral("XWAYLAND1"), {5, 5}));
    EXPECT_FALSE(SwayReply::outputFor("{}", QStringLiteral("eDP-1"), {}));
    EXPECT_FALSE(SwayReply::outputFor(R"([{"name":"a;exec x","rect":{"x":0,"y":0}}])", QStringLiteral("XWAYLAND0"), {}));

    EXPECT_TRUE(SwayReply::commandResult(R"([{"success":true}])"));
    EXPECT_EQ(SwayReply::commandResult(R"([{"success":true},{"success":false,"error":"no"}])").error(),
              QStringLiteral("sway refused the picture: no"));
    EXPECT_FALSE(SwayReply::commandResult("[]"));
    EXPECT_FALSE(SwayReply::commandResult("garbage"));

    EXPECT_TRUE(SwayReply::isFocusChange(R"({"change":"focus"})"));
    EXPECT_FALSE(SwayReply::isFocusChange(R"({"change":"init"})"));
    EXPECT_FALSE(SwayReply::isFocusChange("[]"));
}
