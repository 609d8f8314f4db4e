#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The popover's look in one place: its colours (dark scheme), fonts and the default animation.
// Views read these instead of writing literals, so a change of look is one edit here.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Surfaces
    Q_PROPERTY(QColor background READ background CONSTANT)           // popover, routed pages
    Q_PROPERTY(QColor stripBackground READ stripBackground CONSTANT) // download strip
    Q_PROPERTY(QColor card READ card CONSTANT)                       // settings cards
    Q_PROPERTY(QColor libraryBackground READ libraryBackground CONSTANT)
    Q_PROPERTY(QColor separator READ separator CONSTANT)             // filter control separator
    Q_PROPERTY(QColor bannerButton READ bannerButton CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)                   // launch window button
    Q_PROPERTY(QColor accentHover READ accentHover CONSTANT)
    Q_PROPERTY(QColor progressStart READ progressStart CONSTANT)     // download progress gradient
    Q_PROPERTY(QColor progressEnd READ progressEnd CONSTANT)
    // The system colours of the dark scheme
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor gray READ gray CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT) // black at 0.33, the views' shadows
    // Text sizes (points = logical pixels)
    Q_PROPERTY(int captionSize READ captionSize CONSTANT)
    Q_PROPERTY(int subheadlineSize READ subheadlineSize CONSTANT)
    Q_PROPERTY(int bodySize READ bodySize CONSTANT)
    // Default spacing of stacks
    Q_PROPERTY(int spacing READ spacing CONSTANT)
    // The default animation: one duration and easing for every "default animation" of the views
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)
    Q_PROPERTY(int animationEasing READ animationEasing CONSTANT)
    // The default linear animation: the default duration at an even pace
    Q_PROPERTY(int linearAnimationDuration READ linearAnimationDuration CONSTANT)
    // Ease-out animations: the cross-fade between list pages, the tab bar moving between tabs
    Q_PROPERTY(int pageFadeDuration READ pageFadeDuration CONSTANT)
    Q_PROPERTY(int tabBarDuration READ tabBarDuration CONSTANT)

public:
    static Theme *shared();
    static Theme *create(QQmlEngine *, QJSEngine *);

    static QColor background() { return QColor(0x22, 0x22, 0x22); }
    static QColor stripBackground() { return QColor(0x1f, 0x1f, 0x1f); }
    static QColor card() { return QColor(0x2a, 0x30, 0x3c); }
    static QColor libraryBackground() { return QColor(0x32, 0x32, 0x32); }
    static QColor separator() { return QColor(0x2f, 0x2f, 0x2f); }
    static QColor bannerButton() { return QColor(0x3e, 0x45, 0x4b); }
    static QColor accent() { return QColor(0x57, 0x0d, 0xf8); }
    static QColor accentHover() { return QColor(0x45, 0x06, 0xcb); }
    static QColor progressStart() { return QColor(0x01, 0xa4, 0xff); }
    static QColor progressEnd() { return QColor(0x01, 0xff, 0xc2); }
    static QColor text() { return Qt::white; }
    static QColor gray() { return QColor(0x98, 0x98, 0x9d); }
    static QColor blue() { return QColor(0x0a, 0x84, 0xff); }
    static QColor red() { return QColor(0xff, 0x45, 0x3a); }
    static QColor shadow() { return QColor(0, 0, 0, 84); }
    static int captionSize() { return 10; }
    static int subheadlineSize() { return 11; }
    static int bodySize() { return 13; }
    static int spacing() { return 8; }
    static int animationDuration() { return 350; }
    static int animationEasing() { return QEasingCurve::InOutQuad; }
    static int linearAnimationDuration() { return 350; }
    static int pageFadeDuration() { return 300; }
    static int tabBarDuration() { return 200; }

    // The font a view names ("Lexend-Regular": family "Lexend", regular weight) at `size`
    // logical pixels; an empty name gives the system font. A family that is neither shipped nor
    // installed falls back to the default sans-serif font.
    Q_INVOKABLE static QFont font(const QString &name, qreal size);
    // Makes the fonts the program ships (:/fonts) available to every view and menu; returns the
    // families added. Once, before the first view is made, after the application object exists.
    static QStringList loadFonts();

private:
    Theme() = default;
};
