/*
 * Loads the QML PlaceholderView from Orvane.Controls through QuickHarness on a magenta window. For
 * each mix of photo fields it checks which of the view's three children, found as "blurHash",
 * "color" and "text", is visible, and what the grabbed pixels look like. photo() builds the map
 * the view is given.
 */
#include "Localize.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

// Width and height are always set; a null blurHash or color leaves that key out entirely instead
// of storing an empty string.
QVariantMap photo(const char *blurHash, const char *color, int width = 1600, int height = 900)
{
    QVariantMap p{{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
    if (blurHash)
        p.insert(QStringLiteral("blurHash"), QString::fromLatin1(blurHash));
    if (color)
        p.insert(QStringLiteral("color"), QString::fromLatin1(color));
    return p;
}

const char *hash = "LEHV6nWB2yk8pyo0adR*.7kCMdnj";

} // namespace

TEST(PlaceholderView, ShowsTheHashImageElseTheColourElseTheText)
{
    const QColor magenta(255, 0, 255);
    const QColor colour(0x33, 0x66, 0xcc);
    // Each case names the one part that should show. A hash too short to decode falls back to the
    // colour, and a hash with a 0 x 0 size falls to the text, because that case has no colour to
    // fall back on.
    const struct { const char *name; QVariantMap photo; const char *shown; } cases[] = {
        {"hash and colour", photo(hash, "#3366cc"), "blurHash"},
        {"colour", photo(nullptr, "#3366cc"), "color"},
        {"neither", photo(nullptr, nullptr), "text"},
        {"undecodable hash", photo("LEHV6", "#3366cc"), "color"},
        {"hash without a size", photo(hash, nullptr, 0, 0), "text"},
    };
    for (const auto &c : cases) {
        // A fresh harness per case, so that no window or item carries over between cases.
        QuickHarness ui;
        // Magenta is far from every expected fill, so any pixel where the background shows through
        // is detected.
        ui.window().setColor(magenta);
        QQuickItem *view = ui.load(QStringLiteral("Orvane.Controls"), QStringLiteral("PlaceholderView"),
                                   {{QStringLiteral("photo"), c.photo}}, QSizeF(280, 160));
        ASSERT_TRUE(view) << ui.errors().toStdString();
        // Exactly one of the three parts is visible, the one the case names.
        for (const char *part : {"blurHash", "color", "text"})
            EXPECT_EQ(ui.find(QString::fromLatin1(part))->isVisible(), qstrcmp(part, c.shown) == 0) << c.name << part;

        const QImage image = ui.grab(view);
        const int all = image.width() * image.height();
        const QString shown = QString::fromLatin1(c.shown);
        if (shown == u"blurHash") {
            // Fills the whole space, in more than one colour.
            EXPECT_EQ(Pixels::countDifferent(image, magenta, 0), all) << c.name;
            // Opposite corners differing by more than 4 shows a gradient rather than one flat
            // fill.
            EXPECT_FALSE(Pixels::near(image.pixelColor(10, 10), image.pixelColor(270, 150), 4)) << c.name;
        } else if (shown == u"color") {
            // Every pixel is within 1 of #3366cc, so the flat colour covers the whole view.
            EXPECT_EQ(Pixels::count(image, [&](const QColor &p) { return Pixels::near(p, colour, 1); }), all) << c.name;
        } else {
            EXPECT_EQ(ui.find(QStringLiteral("text"))->property("text").toString(),
                      Localize::text(QStringLiteral("ui.picture_importing")));
            // The text leaves most of the background showing: more than 20 pixels differ, but
            // fewer than a quarter of the 280 x 160 = 44800, that is under 11200.
            const int text = Pixels::countDifferent(image, magenta);
            EXPECT_GT(text, 20) << c.name;
            EXPECT_LT(text, all / 4) << c.name;
        }
    }
}

TEST(PlaceholderView, FollowsTheSpaceItIsGiven)
{
    QuickHarness ui;
    // A portrait 900 x 1600 photo shown in a landscape 64 x 36 space.
    QQuickItem *view = ui.load(QStringLiteral("Orvane.Controls"), QStringLiteral("PlaceholderView"),
                               {{QStringLiteral("photo"), photo(hash, nullptr, 900, 1600)}}, QSizeF(64, 36));
    ASSERT_TRUE(view) << ui.errors().toStdString();
    QQuickItem *image = ui.find(QStringLiteral("blurHash"));
    EXPECT_EQ(QSizeF(image->width(), image->height()), QSizeF(64, 36));
    // Tolerance 0 against black over all 2304 pixels, so no strip of background is left beside the
    // image.
    EXPECT_EQ(Pixels::countDifferent(ui.grab(view), Qt::black, 0), 64 * 36); // a portrait hash crops to fill
}
