/*
 * Sets the desktop picture on plain X11 by painting into one root-sized pixmap and making it the
 * root background. apply checks the connection and pixel format, finds the screen's monitor
 * rectangle, refuses when a desktop window covers it, and loads the image. It then builds a new
 * pixmap, starting from the old background or from the recorded pictures of the other screens, and
 * paints this screen's part. Only after a successful sync does it swap the root background and the
 * two properties. Record ties per-screen file paths to the pixmap they were drawn into and is
 * stored as JSON on the root, so readBack can tell whether the background is still ours.
 */
#include "X11DesktopPicture.h"

#include "PictureComposer.h"
#include "X11DesktopWindow.h"
#include "XcbConnection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Parsed form of the JSON root property: the pixmap id last set here, and a map from screen id to
// picture file.
struct Record
{
    quint32 pixmap = 0;
    QHash<QString, QString> screens;

    static Record read(XcbConnection &x)
    {
        Record r;
        const auto data = x.property(x.root(), x.atom(X11DesktopPicture::picturesProperty));
        // A missing property gives an empty record with pixmap 0, which apply's and readBack's
        // checks never accept as the current background.
        if (!data)
            return r;
        const QJsonObject o = QJsonDocument::fromJson(*data).object();
        // A missing or non-numeric "pixmap" key reads as 0.
        r.pixmap = quint32(o.value(u"pixmap").toInteger());
        const QJsonObject screens = o.value(u"screens").toObject();
        for (auto it = screens.begin(); it != screens.end(); ++it)
            r.screens.insert(it.key(), it.value().toString());
        return r;
    }

    void write(XcbConnection &x) const
    {
        QJsonObject s;
        for (auto it = screens.begin(); it != screens.end(); ++it)
            s.insert(it.key(), it.value());
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("pixmap"), qint64(pixmap)}, {QStringLiteral("screens"), s}})
                                    .toJson(QJsonDocument::Compact);
        // Stored as compact UTF-8 text, for example {"pixmap":123,"screens":{"HDMI-1":"a.png"}}.
        x.setProperty(x.root(), x.atom(X11DesktopPicture::picturesProperty), x.atom("UTF8_STRING"), 8, json);
    }
};

// Only the common 32-bit true-colour layout is drawn directly (what every current X server runs).
bool isPlainTrueColour(XcbConnection &x, QString *error)
{
    const xcb_setup_t *setup = xcb_get_setup(x.get());
    const xcb_screen_t *s = x.screen();
    bool bpp32 = false;
    // The last listed format of the root depth decides; 32 bits per pixel means one 32-bit word
    // per pixel, as in QImage's RGB32 rows.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == s->root_depth)
            bpp32 = f.data->bits_per_pixel == 32;
    }
    bool masks = false;
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            // The masks ff0000, ff00 and ff, together with LSB-first byte order, lay out each
            // pixel as Format_RGB32 does in memory, so image rows can be sent unchanged.
            if (v.data->visual_id == s->root_visual)
                masks = v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
        }
    }
    if (bpp32 && masks && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && s->root_depth >= 24)
        return true;
    *error = QStringLiteral("the X screen's pixel format (depth %1) is not supported").arg(s->root_depth);
    return false;
}

// The monitor's rectangle in root coordinates: the RandR monitor of the screen's name (Qt names
// its screens after them), else the screen's rectangle in device pixels, else the whole root.
QRect monitorRect(XcbConnection &x, const QList<XcbConnection::Monitor> &monitors, const ScreenInfo &screen)
{
    const QRect root(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels);
    for (const auto &m : monitors) {
        // Clipped to the root, so a monitor partly outside gets only its visible part; one fully
        // outside gives an empty rect, which apply rejects.
        if (m.name == screen.id)
            return m.rect & root;
    }
    // The whole root is used only when there are no monitors and no pixel rect; a screen missing
    // from a non-empty monitor list falls back to its pixel rect.
    if (monitors.isEmpty() && screen.pixelRect().isEmpty())
        return root;
    return screen.pixelRect() & root;
}

// Uploads the image into the drawable at `at`, in strips that fit in one request each.
void putImage(XcbConnection &x, xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage &image, QPoint at)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const qsizetype bytesPerLine = rgb.bytesPerLine();
    // The maximum request length is counted in 4-byte units, so multiplying by 4 gives bytes; the
    // result is capped at 4 MiB.
    const qsizetype maxRequest = std::min<qsizetype>(qsizetype(xcb_get_maximum_request_length(x.get())) * 4, 4 << 20);
    // Leaves 64 bytes for the request header. Example: a 3840-pixel row is 15360 bytes, so a 4 MiB
    // limit gives (4194304 - 64) / 15360 = 273 rows per strip; at least one row is sent even if a
    // single row exceeds the limit.
    const int rowsPerStrip = std::max<int>(1, int((maxRequest - 64) / bytesPerLine));
    for (int y = 0; y < rgb.height(); y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, rgb.height() - y);
        // Z-pixmap data in the root depth, placed at the strip's row offset within the monitor's
        // rectangle.
        xcb_put_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(rgb.width()), uint16_t(rows),
                      int16_t(at.x()), int16_t(at.y() + y), 0, x.screen()->root_depth,
                      uint32_t(rows * bytesPerLine), rgb.constScanLine(y));
    }
}

} // namespace

Result<void> X11DesktopPicture::apply(const ScreenInfo &screen, const QString &file)
{
    QString error;
    XcbConnection x;
    // Each call opens its own X connection, which closes when x goes out of scope.
    if (!x.isValid())
        return Failure{QStringLiteral("cannot connect to the X display")};
    if (!isPlainTrueColour(x, &error))
        return Failure{error};
    const auto monitors = x.monitors();
    const QRect rect = monitorRect(x, monitors, screen);
    if (rect.isEmpty())
        return Failure{QStringLiteral("screen %1 lies outside the X root window").arg(screen.id)};
    // An empty class name still counts as covered; the message then names the session desktop or a
    // generic phrase.
    if (const auto covering = X11DesktopWindow::find(x, rect)) {
        QString desktop = sessionDesktop(QProcessEnvironment::systemEnvironment());
        if (desktop.isEmpty())
            desktop = covering->isEmpty() ? QStringLiteral("A desktop program") : *covering;
        return Failure{QStringLiteral("%1 covers the X root window with a desktop window of its own; Orvane "
                                      "cannot set the picture it shows")
                           .arg(desktop)};
    }
    // Loaded at the monitor's size; error is filled in on failure.
    const QImage picture = PictureComposer::load(file, rect.size(), &error);
    if (picture.isNull())
        return Failure{error};

    const xcb_window_t root = x.root();
    const QSize rootSize(x.screen()->width_in_pixels, x.screen()->height_in_pixels);
    const uint8_t depth = x.screen()->root_depth;
    const xcb_atom_t rootPmap = x.atom("_XROOTPMAP_ID");
    const xcb_atom_t esetrootPmap = x.atom("ESETROOT_PMAP_ID");
    const quint32 oldPixmap = x.property32(root, rootPmap);
    const quint32 oldEsetroot = x.property32(root, esetrootPmap);
    // oldGeometry tells whether the old id still names a drawable, and its size and depth if so.
    const auto oldGeometry = x.geometry(oldPixmap);
    Record record = Record::read(x);

    const xcb_pixmap_t pixmap = xcb_generate_id(x.get());
    xcb_create_pixmap(x.get(), depth, pixmap, root, uint16_t(rootSize.width()), uint16_t(rootSize.height()));
    const xcb_gcontext_t gc = xcb_generate_id(x.get());
    const uint32_t black = x.screen()->black_pixel;
    // The foreground is black, which the fill below uses.
    xcb_create_gc(x.get(), gc, pixmap, XCB_GC_FOREGROUND, &black);

    // Copying works only when the old pixmap matches the root's size and depth; otherwise the new
    // pixmap starts black.
    if (oldGeometry && oldGeometry->size == rootSize && oldGeometry->depth == depth) {
        // The other screens keep what they show: start from the current background.
        xcb_copy_area(x.get(), oldPixmap, pixmap, gc, 0, 0, 0, 0, uint16_t(rootSize.width()), uint16_t(rootSize.height()));
    } else {
        const xcb_rectangle_t all{0, 0, uint16_t(rootSize.width()), uint16_t(rootSize.height())};
        xcb_poly_fill_rectangle(x.get(), pixmap, gc, 1, &all);
        // The other screens are redrawn only while the current background is the one recorded
        // here; after another program's background they stay black.
        if (record.pixmap == oldPixmap && oldPixmap != 0) {
            // Our own background is gone or the root changed size: draw our other screens again.
            for (const auto &m : monitors) {
                const QString path = record.screens.value(m.name);
                // Skips this screen, which is painted right after, and screens with no recorded
                // path.
                if (m.name == screen.id || path.isEmpty())
                    continue;
                const QSize size = (m.rect & QRect(QPoint(), rootSize)).size();
                // A picture that no longer loads leaves its monitor black, and no error is
                // reported.
                const QImage other = PictureComposer::load(path, size, nullptr);
                if (!other.isNull())
                    putImage(x, pixmap, gc, PictureComposer::filled(other, size), m.rect.topLeft());
            }
        }
    }
    putImage(x, pixmap, gc, PictureComposer::filled(picture, rect.size()), rect.topLeft());
    xcb_free_gc(x.get(), gc);
    // sync flushes the drawing and reports any X error. On failure the new pixmap is freed and the
    // root is left untouched.
    if (const Result<void> drawn = x.sync(); !drawn) {
        xcb_free_pixmap(x.get(), pixmap);
        x.sync();
        return drawn;
    }

    // A pixmap announced in both properties was left behind by a setter like us: free it.
    // Anything else belongs to a running program and is left alone.
    if (oldPixmap != 0 && oldPixmap == oldEsetroot && oldGeometry)
        xcb_kill_client(x.get(), oldPixmap);
    xcb_change_window_attributes(x.get(), root, XCB_CW_BACK_PIXMAP, &pixmap);
    // Width and height 0 extend the area to the window's edges, so the whole root repaints with
    // the new background.
    xcb_clear_area(x.get(), 0, root, 0, 0, 0, 0);
    x.setProperty32(root, rootPmap, XCB_ATOM_PIXMAP, pixmap);
    x.setProperty32(root, esetrootPmap, XCB_ATOM_PIXMAP, pixmap);
    if (record.pixmap != oldPixmap)
        record.screens.clear(); // someone else set the background since our last picture
    record.pixmap = pixmap;
    record.screens.insert(screen.id, file);
    record.write(x);
    // Keeps the pixmap alive after this connection closes; both properties point at it, so a later
    // apply can free it the same way.
    xcb_set_close_down_mode(x.get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    return x.sync();
}

std::optional<QString> X11DesktopPicture::readBack(const ScreenInfo &screen)
{
    XcbConnection x;
    if (!x.isValid())
        return std::nullopt;
    const Record record = Record::read(x);
    // The record is trusted only while _XROOTPMAP_ID still names the pixmap it was written with.
    if (record.pixmap == 0 || record.pixmap != x.property32(x.root(), x.atom("_XROOTPMAP_ID")))
        return std::nullopt;
    const auto it = record.screens.constFind(screen.id);
    if (it == record.screens.cend())
        return std::nullopt;
    return *it;
}
