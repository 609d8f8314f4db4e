#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Work counted in units, as the download of a set reports it: how many units there are in all
// and how many are done. A total of -1 means the download does not say how large it is.
struct UnitProgress
{
    Q_GADGET
    QML_VALUE_TYPE(unitProgress)
    Q_PROPERTY(qint64 totalUnitCount MEMBER totalUnitCount)
    Q_PROPERTY(qint64 completedUnitCount MEMBER completedUnitCount)

public:
    static constexpr qint64 initialTotal = 100;

    qint64 totalUnitCount = initialTotal;
    qint64 completedUnitCount = 0;

    bool operator==(const UnitProgress &) const = default;
};
