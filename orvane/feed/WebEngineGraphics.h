#pragma once

// The graphics set-up the web engine needs, made when the first view that may hold a web page is
// about to show rather than at launch: until then the process loads neither an OpenGL driver nor
// the web engine. The web engine (loaded with the first web page's QML import) needs Qt Quick on
// OpenGL and one OpenGL context that every view's context shares.
namespace WebEngineGraphics {

// Before the application object: Qt Quick renders with OpenGL. Loads nothing.
void chooseGraphicsApi();

// On the GUI thread, before the first window with Qt Quick content is shown: makes the shared
// context once. Later calls do nothing.
void prepare();

} // namespace WebEngineGraphics
