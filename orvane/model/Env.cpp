/*
 * Fills the description of the running installation when it is constructed: build constants, host,
 * kernel version, current directory and executable path, plus screen frames when a GUI application
 * runs. The static helpers turn doubles and rectangles into the text sent to the service.
 */
#include "Env.h"

#include "ScreenSource.h"

#include "FileManager.h"
#include "HardwareInfo.h"
#include "Shared.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

#include <cmath>

Env *Env::shared()
{
    return Shared<Env>::instance();
}

Env::Env()
    : appVersion(QStringLiteral(ORVANE_VERSION))
    , appBuildNumber(parseBuildNumber(QStringLiteral(ORVANE_BUILD_NUMBER)))
    , deviceModel(HardwareInfo().model())
    , deviceName(QSysInfo::machineHostName())
    , operatingSystemVersion(OperatingSystemVersion::current())
    , osVer(operatingSystemVersion.text())
    , bundle(QStringLiteral(ORVANE_APP_ID))
    , cwd(QDir::currentPath())
    , executablePath(FileManager::executablePath())
{
    // Screens are read only under a QGuiApplication; under a plain QCoreApplication, screens stays
    // empty.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        screens = screenFrames(ScreenSource::shared()->screens());
}

QString Env::formatDouble(double value)
{
    if (!std::isfinite(value))
        return QString::number(value); // "nan", "inf", "-inf"
    const double magnitude = std::fabs(value);
    // Plain digits in the range where they stay short; an exponent beyond it.
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16))
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0";
    return text;
}

double Env::parseBuildNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(\A[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\z)"));
    if (!number.match(text).hasMatch())
        return -1;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : -1;
}

QString Env::frameText(const QRectF &frame)
{
    // The fields are joined with commas and no spaces, for example "0.0,0.0,1920.0,1080.0".
    return QStringList{formatDouble(frame.x()), formatDouble(frame.y()), formatDouble(frame.width()),
                       formatDouble(frame.height())}
        .join(u',');
}

QStringList Env::screenFrames(const QList<ScreenInfo> &screens)
{
    QStringList out;
    for (const ScreenInfo &s : screens)
        out << frameText(s.frame);
    return out;
}
