#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "BuildConfiguration.h"
#include "Distr.h"
#include "OperatingSystemVersion.h"
#include "ScreenInfo.h"


// What this installation is: version and build, machine, system, place and screens. Made once, on
// first use, and only read afterwards (tests may set members of the shared one).
class Env
{
public:
    static Env *shared();

    Env(); // describes the running program

    static constexpr BuildConfiguration buildConfiguration = BuildConfiguration::Debug;
    QString appVersion;
    double appBuildNumber = -1; // the build number, -1 when it is not a number
    QString deviceModel;        // hardware model, empty when unknown
    QString deviceName;         // host name
    OperatingSystemVersion operatingSystemVersion; // the kernel's
    QString osName = QStringLiteral("Linux");
    QString osVer;              // operatingSystemVersion as "major.minor.patch"
    QString bundle;             // the application id
    QString cwd;
    QString executablePath;
    qint64 distr = rawValue(Distr::Directly); // the distribution channel's number
    QStringList screens;        // "x,y,width,height" of each screen, the primary first

    // A double in its shortest text that reads back to the same value, always with a fractional
    // part or an exponent: 123 -> "123.0", 1512.5 -> "1512.5", -1 -> "-1.0".
    static QString formatDouble(double value);

    // A build number text read as a double: the whole text must be a decimal number (sign,
    // fraction and exponent allowed, no blanks); anything else gives -1.
    static double parseBuildNumber(const QString &text);

    // A screen frame as the service expects it: x, y, width and height with the origin at the
    // primary screen's bottom-left corner and y growing upwards.
    // `frame` is already in those coordinates (ScreenInfo::frame).
    static QString frameText(const QRectF &frame);
    static QStringList screenFrames(const QList<ScreenInfo> &screens);
};
