#pragma once

struct xcb_connection_t;

namespace QtXcb {
// Qt's own connection to the X server, for requests that must be ordered with Qt's own (about a
// window Qt has just made, or events Qt reads); none off X11. GUI thread.
xcb_connection_t *connection();
} // namespace QtXcb
