#pragma once

#include <QString>

// Whether `name` can stand as one file name inside a folder: not empty, no "/" and no NUL, and
// neither "." nor "..". Names from outside (service identifiers, stored records) become file
// names only when this holds, so that none can reach a file outside its folder.
inline bool isSafePathComponent(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(u'\0')) && name != u"."
        && name != u"..";
}
