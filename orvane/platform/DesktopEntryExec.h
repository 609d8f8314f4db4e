#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The Exec key of a desktop entry file, written and read by the Desktop Entry rules: an argument
// with reserved characters is quoted, '"', '`', '$' and '\' inside quotes get a backslash, '%' is
// doubled (field codes), and the key file's own escapes (\\, \n, \t, \r, \s) apply on top.
class DesktopEntryExec
{
public:
    // The value to write after "Exec=".
    static QString quote(const QStringList &arguments);
    // The arguments of a value as read after "Exec="; none when it is malformed.
    static std::optional<QStringList> parse(const QString &value);
};
