// test-options: xvfb own-main monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0
// The panel at 2x, the external display at 1x.
#include "ScaledScreensTests.h"

int main(int argc, char **argv)
{
    return ScaledScreens::main(
        argc, argv, [] { qputenv("QT_SCREEN_SCALE_FACTORS", "eDP-1=2;HDMI-1=1"); },
        {2, 1, QRectF(0, 0, 640, 400), QRectF(640, -80, 640, 480)});
}
