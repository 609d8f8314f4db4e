// The autostart entry as the login item reads it back (any file may stand in its place), and an
// Exec value on its own.
#include "FuzzInput.h"

#include "DesktopEntryExec.h"
#include "LoginItem.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(FuzzInput::scratchTemplate());
    static LoginItem item(dir.path(), QStringLiteral("/opt/Orvane App/orvane"));
    const QByteArray bytes = FuzzInput::bytes(data, size);

    if (const auto args = DesktopEntryExec::parse(QString::fromUtf8(bytes))) {
        // What we write, we read back unchanged.
        if (DesktopEntryExec::parse(DesktopEntryExec::quote(*args)) != args)
            __builtin_trap();
    }

    QFile file(item.entryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    (void)item.enabled();
    return 0;
}
