/*
 * Counts top-level boxes as a reader meets them and accepts just one "meta" box of bounded size;
 * next() is called for each box in file order, then finish() once after the last.
 */
#include "HeifTopLevelBoxes.h"

#include "IsoBoxReader.h"

Result<bool> HeifTopLevelBoxes::next(quint32 type, quint64 size)
{
    // The count is checked before it is raised, so box number 1025 fails whatever its type.
    if (m_boxes == maximumBoxes)
        return Failure{QStringLiteral("the HEIF container has more than %1 boxes before its end").arg(maximumBoxes)};
    ++m_boxes;
    if (type != IsoBox::fourCC("meta"))
        return false;
    if (m_meta)
        return Failure{QStringLiteral("the HEIF container can be read in more than one way (two meta boxes)")};
    m_meta = true;
    if (size > quint64(maximumMetaBytes))
        return Failure{QStringLiteral("the HEIF container's meta box is %1 bytes, more than the %2 MiB read")
                           .arg(size)
                           .arg(maximumMetaBytes / (1024 * 1024))};
    return true;
}

Result<void> HeifTopLevelBoxes::finish() const
{
    if (!m_meta)
        return Failure{QStringLiteral("the HEIF container is damaged (no meta box)")};
    return {};
}
