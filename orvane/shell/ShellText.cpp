#include "ShellText.h"

namespace ShellText {

QString text(const QString &key)
{
    // TEMPORARY until Localize lands: the key itself, as an untranslated key reads.
    return key;
}

} // namespace ShellText
