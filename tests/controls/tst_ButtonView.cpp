/*
 * Loads the ButtonView QML control through QuickHarness and checks what it draws and how it
 * reacts. The tests cover the brightness of icon and text at normal and hover opacity, taps
 * anywhere in the frame, the icon placed beside or above the text, an unknown symbol that keeps
 * its frame, and a label that follows the interface language. Brightness is read from grabbed
 * pixels, with white drawn over black, so an opacity shows up as a grey level.
 */
#include "LocalizationTable.h"
#include "Preferences.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The brightest grey level in the item's pixels (white drawn at some opacity on black).
int brightest(QuickHarness &ui, QQuickItem *item)
{
    // The item is grabbed over black, so the highest qGray gives the foreground opacity: 0.7 of
    // white is about 178.
    const QImage image = ui.grab(item);
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = qMax(best, qGray(image.pixel(x, y)));
    return best;
}

// Parts are looked up by objectName: "symbol" for the icon and "label" for the text.
QQuickItem *part(QuickHarness &ui, const char *name)
{
    return ui.find(QString::fromLatin1(name));
}

} // namespace

TEST(ButtonView, IconsAndTextBrightenUnderThePointer)
{
    // Each expected level is the opacity times 255, truncated: 0.6 gives 153 and 0.9 gives 229.
    // The second row shows the icon staying at 229 while the text reaches 255.
    const struct { double normal, hover; int iconNormal, iconHover, textNormal, textHover; } cases[] = {
        {0.7, 0.9, 178, 229, 178, 229},
        {0.7, 1.0, 178, 229, 178, 255}, // the icon stops at 0.9, the text goes to its own value
        {0.6, 0.9, 153, 229, 153, 229},
    };
    for (const auto &c : cases) {
        // Each case gets a new harness, so hover state and properties from one case do not carry
        // into the next.
        QuickHarness ui;
        QQuickItem *button = ui.load(QStringLiteral("Orvane.Controls"), QStringLiteral("ButtonView"),
                                     {{QStringLiteral("imageSystemName"), QStringLiteral("pause.fill")},
                                      {QStringLiteral("label"), QStringLiteral("ui.picture_importing")},
                                      {QStringLiteral("labelFontSize"), 20},
                                      {QStringLiteral("imageSize"), 16},
                                      {QStringLiteral("foregroundColorOpacity"), c.normal},
                                      {QStringLiteral("hoverForegroundColorOpacity"), c.hover}},
                                     QSizeF(260, 40));
        ASSERT_TRUE(button) << ui.errors().toStdString();
        QQuickItem *icon = part(ui, "symbol"), *label = part(ui, "label");
        // A tolerance of 3 grey levels allows for rounding and antialiasing in the rendered
        // pixels.
        EXPECT_NEAR(brightest(ui, icon), c.iconNormal, 3) << c.normal;
        EXPECT_NEAR(brightest(ui, label), c.textNormal, 3) << c.normal;

        // (2, 2) is a corner of the 260×40 frame, clear of both icon and text, so hover has to be
        // tracked over the whole frame.
        ui.hover(button, QPointF(2, 2)); // anywhere in the frame
        EXPECT_TRUE(button->property("isHover").toBool());
        EXPECT_NEAR(brightest(ui, icon), c.iconHover, 3) << c.hover;
        EXPECT_NEAR(brightest(ui, label), c.textHover, 3) << c.hover;

        ui.leave();
        EXPECT_FALSE(button->property("isHover").toBool());
        // Leaving must bring the icon back to its normal opacity, not leave it at the hover level.
        EXPECT_NEAR(brightest(ui, icon), c.iconNormal, 3) << c.normal;
    }
}

TEST(ButtonView, TheWholeFrameTakesTheTap)
{
    // One case has no content at all and one has a 10-pixel icon in a 40-pixel frame, so most of
    // each frame is empty.
    const struct { const char *name; QVariantMap properties; } cases[] = {
        {"neither icon nor label", {}},
        {"small icon in a large frame", {{QStringLiteral("imageSystemName"), QStringLiteral("gearshape")},
                                         {QStringLiteral("imageSize"), 10}}},
    };
    for (const auto &c : cases) {
        QuickHarness ui;
        QQuickItem *button = ui.load(QStringLiteral("Orvane.Controls"), QStringLiteral("ButtonView"), c.properties,
                                     QSizeF(40, 40));
        ASSERT_TRUE(button) << ui.errors().toStdString();
        QSignalSpy tapped(button, SIGNAL(tapped()));
        // Opposite corners of the 40×40 frame, away from any content: both clicks have to count as
        // taps.
        ui.click(button, QPointF(2, 37));
        ui.click(button, QPointF(38, 2));
        EXPECT_EQ(tapped.count(), 2) << c.name;
        // With no icon and no label the button draws nothing over black, yet it still takes the
        // taps checked above.
        if (c.properties.isEmpty()) {
            EXPECT_EQ(Pixels::countDifferent(ui.grab(button), Qt::black), 0) << c.name;
        }
    }
}

TEST(ButtonView, StacksIconBesideOrAboveTheText)
{
    // The orientation raw value is 1 for vertical and 2 for horizontal, the same values the
    // OrientationType test checks.
    for (const int vertical : {0, 1}) {
        QuickHarness ui;
        QQuickItem *button = ui.load(QStringLiteral("Orvane.Controls"), QStringLiteral("ButtonView"),
                                     {{QStringLiteral("imageSystemName"), QStringLiteral("moon.circle")},
                                      {QStringLiteral("label"), QStringLiteral("ui.picture_importing")},
                                      {QStringLiteral("imageSize"), 16},
                                      {QStringLiteral("orientation"), vertical ? 1 : 2}});
        ASSERT_TRUE(button) << ui.errors().toStdString();
        // The icon is measured through its own 16×16 square, mapped into scene coordinates so it
        // can be compared with the label.
        const QRectF icon = part(ui, "symbol")->mapRectToScene(QRectF(0, 0, 16, 16));
        const QQuickItem *label = part(ui, "label");
        const QRectF text = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        if (vertical) {
            EXPECT_LE(icon.bottom(), text.top());
            EXPECT_NEAR(icon.center().x(), text.center().x(), 1);
        } else {
            EXPECT_LE(icon.right(), text.left());
            EXPECT_NEAR(icon.center().y(), text.center().y(), 1);
        }
        // Without a frame the button takes its ideal size: both parts and the spacing.
        EXPECT_EQ(QSizeF(button->width(), button->height()),
                  (text.united(icon)).size()) << vertical;
    }
}

TEST(ButtonView, AnUnknownSymbolDrawsNothingButKeepsItsFrame)
{
    QuickHarness ui;
    QQuickItem *button = ui.load(QStringLiteral("Orvane.Controls"), QStringLiteral("ButtonView"),
                                 {{QStringLiteral("imageSystemName"), QStringLiteral("no.such.symbol")},
                                  {QStringLiteral("label"), QStringLiteral("ui.picture_importing")},
                                  {QStringLiteral("imageSize"), 18}});
    ASSERT_TRUE(button) << ui.errors().toStdString();
    QQuickItem *icon = part(ui, "symbol");
    // The unknown symbol still takes its imageSize of 18 as a square, so the layout around it does
    // not shift.
    EXPECT_EQ(QSizeF(icon->width(), icon->height()), QSizeF(18, 18));
    EXPECT_EQ(Pixels::countDifferent(ui.grab(icon), Qt::black), 0);
    EXPECT_GT(Pixels::countDifferent(ui.grab(part(ui, "label")), Qt::black), 0);
}

// The label is a localization key: its text follows the interface language while it is shown.
TEST(ButtonView, LabelFollowsTheLanguage)
{
    // Two tables are written into a temporary root, one folder per language, each with a t.strings
    // file that maps the key ui.greeting.
    QTemporaryDir tables;
    for (const auto &[language, text] : {std::pair{"en", "Hello"}, std::pair{"de", "Hallo"}}) {
        QDir(tables.path()).mkpath(QString::fromLatin1(language));
        QFile f(tables.filePath(QString::fromLatin1(language) + u"/t.strings"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\"ui.greeting\" = \"") + text + "\";\n");
    }
    // Root and language are set before loading so the first text comes from the English table;
    // both are reset at the end so later tests see the defaults.
    LocalizationTable::setRoot(tables.path());
    Preferences::shared()->setCurrentLanguage(QStringLiteral("en"));
    {
        QuickHarness ui;
        ASSERT_TRUE(ui.load(QStringLiteral("Orvane.Controls"), QStringLiteral("ButtonView"),
                            {{QStringLiteral("label"), QStringLiteral("ui.greeting")}}))
            << ui.errors().toStdString();
        QQuickItem *label = part(ui, "label");
        EXPECT_EQ(label->property("text").toString(), QStringLiteral("Hello"));
        // The language changes while the button is shown, and the label text has to follow without
        // the control being loaded again.
        Preferences::shared()->setCurrentLanguage(QStringLiteral("de"));
        EXPECT_EQ(label->property("text").toString(), QStringLiteral("Hallo"));
    }
    Preferences::shared()->setCurrentLanguage(QStringLiteral("en"));
    LocalizationTable::setRoot(QString());
}
