#pragma once

// The wallpaper engine's watch of the picture folder, as the settings store sees it: the engine
// registers itself (Preferences::setPictureFolderWatch) so that a change of folder can stop the
// watch of the old one and start it on the new one.
class PictureFolderWatch
{
public:
    virtual ~PictureFolderWatch() = default;
    virtual void stop() = 0;
    // Starts watching the folder that Preferences now holds (and measures it).
    virtual void start() = 0;
};
