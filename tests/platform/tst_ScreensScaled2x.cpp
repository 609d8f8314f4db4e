// test-options: xvfb own-main monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0
// Both screens at 2x, as Xft.dpi 192 makes Qt scale them.
#include "ScaledScreensTests.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    return ScaledScreens::main(
        argc, argv, [] { EXPECT_EQ(std::system("echo 'Xft.dpi: 192' | xrdb -merge"), 0); },
        {2, 2, QRectF(0, 0, 640, 400), QRectF(640, 160, 320, 240)});
}
