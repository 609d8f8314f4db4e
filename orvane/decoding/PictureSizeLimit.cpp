/*
 * Checks a declared picture size against the fixed side and pixel limits, then against Qt's reader
 * allocation limit, which is installed first so the check and Qt's readers agree.
 */
#include "PictureSizeLimit.h"

#include <QImageReader>

#include <mutex>

bool PictureSizeLimit::allows(const QSize &declared, QString *error)
{
    install();
    const auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (declared.width() <= 0 || declared.height() <= 0)
        return refuse(QStringLiteral("the picture declares no size"));
    // Multiplied in 64 bits: 32768 × 32768 would overflow int.
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (declared.width() > maximumSide || declared.height() > maximumSide || pixels > maximumPixels) {
        return refuse(QStringLiteral("the picture declares %1 × %2 pixels, more than the %3 megapixels decoded")
                          .arg(declared.width())
                          .arg(declared.height())
                          .arg(maximumPixels / 1'000'000));
    }
    const int allocationMiB = QImageReader::allocationLimit();
    // Checked only when the limit is positive, since Qt takes 0 as no limit. With the installed
    // 512 MiB, 16384 × 8192 × 4 = 536870912 bytes, exactly 512 MiB, so the largest allowed picture
    // passes.
    if (allocationMiB > 0 && pixels * 4 > qint64(allocationMiB) * 1024 * 1024) {
        return refuse(QStringLiteral("the picture declares %1 × %2 pixels, more than the reader allows (%3 MiB)")
                          .arg(declared.width())
                          .arg(declared.height())
                          .arg(allocationMiB));
    }
    return true;
}

void PictureSizeLimit::install()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(allocationLimitMiB); });
}
