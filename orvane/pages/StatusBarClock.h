#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The date and time at the end of the menu-bar preview strip: abbreviated month, two-digit day,
// abbreviated weekday, then the time on a 12-hour clock with a two-digit hour ("Mar 22 Wed 09:41
// AM" in English), in the system's locale like the menu bar it imitates (not the interface
// language). Taken once, when the strip is built; no timer moves it on.
class StatusBarClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit StatusBarClock(QObject *parent = nullptr);

    QString text() const { return m_text; }

    static QString format(const QDateTime &time, const QLocale &locale);

private:
    QString m_text;
};
