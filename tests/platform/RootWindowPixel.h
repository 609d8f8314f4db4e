#pragma once

#include "XcbConnection.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The colour the root window shows at a point, read back from the X server.
inline QColor rootPixel(int x, int y)
{
    XcbConnection c;
    EXPECT_TRUE(c.isValid());
    auto *r = xcb_get_image_reply(c.get(), xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, c.root(), int16_t(x),
                                                         int16_t(y), 1, 1, ~0u), nullptr);
    if (!r)
        return {};
    quint32 pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(r), 4);
    std::free(r);
    return QColor::fromRgb(pixel & 0xffffff);
}
