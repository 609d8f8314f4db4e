/*
 * Tests the Icons table from outside. Every name in Icons::names() must render in the requested
 * tint, and the table must match the ":/icons" resource folder file for file. Unknown names must
 * draw nothing through both render and paint, white in a drawing must come out transparent,
 * drawings must scale to fit and centre, and Bold must thicken only strokes. The two helpers
 * measure rendered images: inked counts every touched pixel, and inkBounds boxes the mostly opaque
 * ones.
 */
#include "Icons.h"
#include "QtPrinters.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Counts pixels with any nonzero alpha, so faint antialiased edges count too; a fully transparent
// image gives 0.
int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// Unites a 1x1 rect for each pixel with alpha above 128, so faint antialiased fringes don't widen
// the box; with no such pixel the result is a null QRect.
QRect inkBounds(const QImage &image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

// Every name the views use draws something, in the colour asked and nothing else.
TEST(Icons, EveryNameDrawsInkInTheColourAsked)
{
    const QColor tint(255, 128, 0);
    const QStringList names = Icons::names();
    // At least 30 names, so an empty or truncated table fails here instead of letting the loop
    // pass with nothing to check.
    ASSERT_GE(names.size(), 30);
    for (const QString &name : names) {
        const QImage image = Icons::render(name, QSize(32, 32), tint);
        ASSERT_EQ(image.size(), QSize(32, 32)) << name.toStdString();
        // More than 20 of the 1024 pixels must be touched, so a name that draws a speck or nothing
        // fails.
        EXPECT_GT(inked(image), 20) << name.toStdString();
        bool onlyTint = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Rendered pixels are premultiplied, so they are unpremultiplied to recover the
                // tint's channels; only pixels above alpha 200 are judged, because faint edge
                // pixels lose precision when divided back up, and each channel may be off by 2.
                const QRgb p = qUnpremultiply(image.pixel(x, y));
                if (qAlpha(p) > 200 && (qAbs(qRed(p) - 255) > 2 || qAbs(qGreen(p) - 128) > 2 || qBlue(p) > 2))
                    onlyTint = false;
            }
        EXPECT_TRUE(onlyTint) << name.toStdString();
        // An empty natural size is how an unknown name reports itself (see
        // UnknownNamesDrawNothing), so every listed name needs a real one.
        EXPECT_FALSE(Icons::naturalSize(name).isEmpty()) << name.toStdString();
    }
}

// The symbols the views name, and every drawing the program carries, are in the one table.
TEST(Icons, TableCoversTheViewsAndTheDrawings)
{
    // Names the views ask for, including the badge drawings "Portrait", "4K" and "5K" and
    // "statusBarIcon", which are not dotted symbol names.
    const char *used[] = {"gearshape", "aqi.medium", "display.2", "desktopcomputer", "chevron.down", "chevron.up",
                          "chevron.left", "chevron.compact.down", "ellipsis", "rectangle.portrait",
                          "rectangle.portrait.fill", "moon.circle", "moon.circle.fill", "4k.tv", "4k.tv.fill",
                          "xmark.circle.fill", "plus.circle", "pause.fill", "trash", "folder", "opticaldiscdrive",
                          "arrowshape.turn.up.backward.circle", "arrowshape.turn.up.forward.fill", "arrow.up",
                          "face.smiling", "p.circle.fill", "wifi", "switch.2", "hand.thumbsup",
                          "square.and.arrow.up", "ellipsis.message", "p.square", "Portrait", "4K", "5K",
                          "statusBarIcon"};
    for (const char *name : used)
        EXPECT_TRUE(Icons::contains(QString::fromLatin1(name))) << name;

    // Each resource file name loses its last four characters before lookup, so for instance
    // "wifi.svg" is looked up as "wifi"; any file with no matching name is an orphan.
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    QStringList orphans;
    for (const QString &file : files) {
        if (!Icons::names().contains(file.chopped(4)))
            orphans << file;
    }
    EXPECT_TRUE(orphans.isEmpty()) << orphans.join(u", ").toStdString();
    // Equal counts also catch a name that has no file behind it, which the orphan check alone
    // would miss.
    EXPECT_EQ(files.size(), Icons::names().size());
}

TEST(Icons, UnknownNamesDrawNothing)
{
    // A made-up symbol, an empty string and a path-like name with "..", which must be refused like
    // any other unknown name.
    for (const QString &name : {QStringLiteral("no.such.symbol"), QString(), QStringLiteral("../images/x")}) {
        EXPECT_FALSE(Icons::contains(name));
        EXPECT_TRUE(Icons::naturalSize(name).isEmpty());
        const QImage image = Icons::render(name, QSize(24, 24), Qt::white);
        // Even for an unknown name, render returns an image of the size asked, just fully
        // transparent.
        EXPECT_EQ(image.size(), QSize(24, 24));
        EXPECT_EQ(inked(image), 0) << name.toStdString();

        // paint is checked separately, since it draws into the caller's painter instead of
        // returning an image.
        QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        Icons::paint(&p, QRectF(0, 0, 24, 24), name, Qt::white);
        // The painter is ended before the canvas is read, so that all its drawing has landed.
        p.end();
        EXPECT_EQ(inked(canvas), 0);
    }
}

// White in a drawing is paper: the cross of "xmark.circle.fill" shows through its disc.
TEST(Icons, PaperInsideInkStaysTransparent)
{
    const QImage image = Icons::render(QStringLiteral("xmark.circle.fill"), QSize(48, 48), Qt::white);
    EXPECT_EQ(qAlpha(image.pixel(24, 24)), 0);     // where the strokes cross
    EXPECT_EQ(qAlpha(image.pixel(24, 10)), 255);   // the disc above the cross
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);       // outside the disc
}

// Drawings keep their proportions: a 22 x 14 badge fills a square's width, centred in height.
TEST(Icons, ScaledToFitCentred)
{
    EXPECT_EQ(Icons::naturalSize(QStringLiteral("4K")), QSizeF(22, 14));
    EXPECT_EQ(Icons::naturalSize(QStringLiteral("gearshape")), QSizeF(16, 16));
    // Trace: 22 x 14 into 44 x 44 scales by 2 to 44 x 28, leaving (44 - 28) / 2 = 8 rows above and
    // below, so the ink spans columns 0 to 43 and rows 8 to 35, with 1 pixel of slack for
    // antialiasing.
    const QRect ink = inkBounds(Icons::render(QStringLiteral("4K"), QSize(44, 44), Qt::white));
    EXPECT_LE(qAbs(ink.left() - 0), 1);
    EXPECT_LE(qAbs(ink.right() - 43), 1);
    EXPECT_LE(qAbs(ink.top() - 8), 1);
    EXPECT_LE(qAbs(ink.bottom() - 35), 1);
}

// A bold symbol draws its strokes thicker, in the same place; a filled drawing keeps its shape.
TEST(Icons, BoldThickensStrokesOnly)
{
    const auto ink = [](const char *name, Icons::Weight weight) {
        return inked(Icons::render(QString::fromLatin1(name), QSize(48, 48), Qt::white, weight));
    };
    for (const char *stroked : {"chevron.compact.down", "chevron.down", "wifi"}) {
        // Bold must add more than 15% ink.
        EXPECT_GT(ink(stroked, Icons::Weight::Bold), ink(stroked, Icons::Weight::Regular) * 1.15) << stroked;
        const QRect regular = inkBounds(Icons::render(QString::fromLatin1(stroked), QSize(48, 48), Qt::white));
        const QRect bold = inkBounds(Icons::render(QString::fromLatin1(stroked), QSize(48, 48), Qt::white, Icons::Weight::Bold));
        // The centres may differ by at most 1 pixel, so the strokes grow on both sides instead of
        // shifting.
        EXPECT_LE(qAbs(bold.center().x() - regular.center().x()), 1) << stroked;
        EXPECT_LE(qAbs(bold.center().y() - regular.center().y()), 1) << stroked;
    }
    // A filled drawing has no stroke to thicken, so both weights must give exactly the same pixel
    // count.
    EXPECT_EQ(ink("pause.fill", Icons::Weight::Bold), ink("pause.fill", Icons::Weight::Regular));
}
