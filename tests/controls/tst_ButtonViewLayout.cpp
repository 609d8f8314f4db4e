/*
 * Checks ButtonViewLayout as a plain object with no QML: it is given a frame, an orientation, an
 * alignment, a spacing, an image size and the sizes of its parts, then the rectangles it places
 * and its implicit size are compared with the expected values. Another test puts an asset between
 * symbol and text, and a last one checks the raw values OrientationType accepts.
 */
#include "ButtonViewLayout.h"
#include "OrientationType.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// An imageSize of -1 marks an icon that resizes to fit the frame; an empty frame means the layout
// works out its ideal size.
struct Case
{
    const char *name;
    QSizeF frame;
    int orientation;
    int alignment;
    qreal imageSize;
    QSizeF symbol; // invalid: no symbol
    QSizeF label;  // invalid: no label
    QRectF symbolRect, labelRect;
    QSizeF implicitSize;
};

constexpr int H = OrientationType::Horizontal, V = OrientationType::Vertical;
// An invalid size stands for an absent part; the loop turns its validity into hasSymbol or
// hasLabel.
const QSizeF none(-1, -1);
const QSizeF icon(16, 16), text(30, 14);

} // namespace

TEST(ButtonViewLayout, PlacesIconAndTextInTheFrame)
{
    const int centre = Qt::AlignCenter, leading = Qt::AlignLeft | Qt::AlignVCenter;
    // Example, "resizable icon takes what the text leaves": in a 100×20 frame the icon grows to
    // 20×20, the content is 20+8+30=58 wide, centring puts it at (100−58)/2=21, and the label sits
    // at 21+20+8=49 with y (20−14)/2=3.
    const Case cases[] = {
        {"empty: an invisible area of its frame", {40, 40}, H, centre, -1, none, none, {}, {}, {0, 0}},
        {"ideal size, icon left of text", {}, H, centre, -1, icon, text, {0, 0, 16, 16}, {24, 1, 30, 14}, {54, 16}},
        {"ideal size, icon above text", {}, V, centre, -1, icon, text, {7, 0, 16, 16}, {0, 24, 30, 14}, {30, 38}},
        {"leading in a wide frame: left edge, centred vertically", {100, 40}, H, leading, 10, icon, text,
         {0, 15, 10, 10}, {18, 13, 30, 14}, {48, 14}},
        {"trailing", {100, 40}, H, Qt::AlignRight | Qt::AlignVCenter, 16, icon, none, {84, 12, 16, 16}, {}, {16, 16}},
        {"top leading", {100, 40}, H, Qt::AlignLeft | Qt::AlignTop, 16, icon, none, {0, 0, 16, 16}, {}, {16, 16}},
        {"resizable icon fills the frame", {40, 40}, H, centre, -1, icon, none, {0, 0, 40, 40}, {}, {16, 16}},
        {"resizable icon keeps its aspect", {30, 18}, H, leading, -1, icon, none, {0, 0, 18, 18}, {}, {16, 16}},
        {"resizable icon takes what the text leaves", {100, 20}, H, centre, -1, icon, text, {21, 0, 20, 20},
         {49, 3, 30, 14}, {54, 16}},
        {"resizable icon above text", {40, 60}, V, centre, -1, icon, text, {1, 0, 38, 38}, {5, 46, 30, 14},
         {30, 38}},
        {"sized icon keeps its square frame whatever it draws", {40, 40}, H, centre, 24, {0, 0}, none,
         {8, 8, 24, 24}, {}, {24, 24}},
        {"text alone", {80, 20}, H, centre, -1, none, text, {}, {25, 3, 30, 14}, {30, 14}},
    };
    // A new layout for each case, so no setting from an earlier case is left behind.
    for (const Case &c : cases) {
        ButtonViewLayout layout;
        layout.setSize(c.frame);
        layout.setOrientation(c.orientation);
        layout.setAlignment(c.alignment);
        layout.setSpacing(8);
        layout.setImageSize(c.imageSize);
        layout.setHasSymbol(c.symbol.isValid());
        layout.setSymbolSize(c.symbol);
        layout.setHasLabel(c.label.isValid());
        layout.setLabelSize(c.label);
        EXPECT_EQ(layout.symbolRect(), c.symbolRect) << c.name;
        EXPECT_EQ(layout.labelRect(), c.labelRect) << c.name;
        EXPECT_EQ(layout.implicitSize(), c.implicitSize) << c.name;
    }
}

TEST(ButtonViewLayout, TheAssetStandsBetweenSymbolAndText)
{
    ButtonViewLayout layout;
    layout.setHasSymbol(true);
    layout.setSymbolSize(icon);
    layout.setHasAsset(true);
    layout.setAssetSize(QSizeF(22, 14));
    layout.setHasLabel(true);
    layout.setLabelSize(text);
    EXPECT_EQ(layout.symbolRect(), QRectF(0, 0, 16, 16));
    // No spacing is set here, yet the gaps are 8: the asset starts at 16+8=24 and the label at
    // 24+22+8=54, each at y 1, centred against the 16-high icon.
    EXPECT_EQ(layout.assetRect(), QRectF(24, 1, 22, 14));
    EXPECT_EQ(layout.labelRect(), QRectF(54, 1, 30, 14));
}

TEST(OrientationType, FromRawValue)
{
    EXPECT_EQ(OrientationType::fromRawValue(2), OrientationType::Horizontal);
    EXPECT_EQ(OrientationType::fromRawValue(1), OrientationType::Vertical);
    // Any other raw value, including 0 and negative ones, gives no orientation.
    for (int other : {0, 3, -1})
        EXPECT_EQ(OrientationType::fromRawValue(other), std::nullopt) << other;
}
