/*
 * Converts between an argument list and the text after "Exec=" in two layers. quote() first quotes
 * each argument, joins them with spaces, and then applies the key file's escapes. parse() undoes
 * those escapes first, then splits on unquoted spaces and tabs, honouring double quotes and
 * doubled '%'. Any '%' not followed by another '%' makes parse() reject the whole value.
 */
#include "DesktopEntryExec.h"

namespace {

const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// An empty argument is always quoted, so it is written as "" instead of vanishing; otherwise
// quotes appear only when a reserved character is present. Backslashes are added only inside
// quotes, while '%' is doubled either way: 50% off becomes "50%% off".
QString quoteArgument(const QString &argument)
{
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString out;
    if (needsQuotes)
        out += u'"';
    for (QChar c : argument) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    if (needsQuotes)
        out += u'"';
    return out;
}

// The key file's string escapes.
QString escapeValue(const QString &value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += u"\\\\"; break;
        case '\n': out += u"\\n"; break;
        case '\t': out += u"\\t"; break;
        case '\r': out += u"\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// A value ending in a lone backslash is malformed. An unknown escape such as \" keeps both
// characters, so the quoting backslash reaches the splitter in parse().
std::optional<QString> unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= value.size())
            return std::nullopt;
        switch (value.at(i).unicode()) {
        case '\\': out += u'\\'; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case 's': out += u' '; break;
        default: out += u'\\'; out += value.at(i); break; // left for the quoting rules
        }
    }
    return out;
}

} // namespace

QString DesktopEntryExec::quote(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &a : arguments)
        quoted << quoteArgument(a);
    // Key-file escaping comes last, so a backslash added by quoting is doubled again: a"b is
    // quoted to "a\"b" and written as "a\\"b".
    return escapeValue(quoted.join(u' '));
}

std::optional<QStringList> DesktopEntryExec::parse(const QString &value)
{
    const std::optional<QString> command = unescapeValue(value);
    if (!command)
        return std::nullopt;
    QStringList arguments;
    QString current;
    bool inArgument = false, inQuotes = false;
    for (qsizetype i = 0; i < command->size(); ++i) {
        const QChar c = command->at(i);
        // Inside quotes a backslash escapes only '"', '`', '$' or '\'; any other backslash is
        // kept, and spaces stay part of the argument.
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < command->size()
                       && QStringView(u"\"`$\\").contains(command->at(i + 1))) {
                current += command->at(++i);
            } else if (c == u'%') {
                if (i + 1 >= command->size() || command->at(i + 1) != u'%')
                    return std::nullopt; // field codes are not for us to expand
                current += command->at(++i);
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments << std::exchange(current, QString());
            inArgument = false;
        } else if (c == u'"') {
            // An opening quote starts an argument even when nothing follows, so "" yields an empty
            // argument; a quote inside a word continues it, so a"b c" is the single argument ab c.
            inQuotes = inArgument = true;
        } else if (c == u'%') {
            if (i + 1 >= command->size() || command->at(i + 1) != u'%')
                return std::nullopt;
            current += command->at(++i);
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unterminated quote rejects the whole value.
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    return arguments;
}
