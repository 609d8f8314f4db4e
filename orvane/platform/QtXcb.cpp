#include "QtXcb.h"

#include <QGuiApplication>

namespace QtXcb {

xcb_connection_t *connection()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace QtXcb
