#include "DebianVersion.h"

#include <QRegularExpression>

namespace DebianVersion {

namespace {

struct Parts
{
    qint64 epoch = 0;
    QString upstream;
    QString revision;
};

Parts split(const QString &version)
{
    Parts parts;
    QString rest = version;
    const qsizetype colon = rest.indexOf(u':');
    if (colon >= 0) {
        parts.epoch = rest.left(colon).toLongLong();
        rest = rest.mid(colon + 1);
    }
    const qsizetype dash = rest.lastIndexOf(u'-');
    if (dash >= 0) {
        parts.revision = rest.mid(dash + 1);
        rest.truncate(dash);
    }
    parts.upstream = rest;
    return parts;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The weight of one character outside a run of digits: '~' before everything, even the end; then
// the end; letters; everything else after the letters.
int order(const QString &text, qsizetype at)
{
    if (at >= text.size() || isDigit(text.at(at)))
        return 0;
    const QChar c = text.at(at);
    if (isLetter(c))
        return c.unicode();
    if (c == u'~')
        return -1;
    return c.unicode() + 256;
}

int comparePart(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // The non-digits, character by character.
        while ((i < a.size() && !isDigit(a.at(i))) || (j < b.size() && !isDigit(b.at(j)))) {
            const int x = order(a, i), y = order(b, j);
            if (x != y)
                return x - y;
            ++i;
            ++j;
        }
        // Then the digits, as a number of any length.
        while (i < a.size() && a.at(i) == u'0')
            ++i;
        while (j < b.size() && b.at(j) == u'0')
            ++j;
        int firstDifference = 0;
        while (i < a.size() && j < b.size() && isDigit(a.at(i)) && isDigit(b.at(j))) {
            if (!firstDifference)
                firstDifference = a.at(i).unicode() - b.at(j).unicode();
            ++i;
            ++j;
        }
        if (i < a.size() && isDigit(a.at(i)))
            return 1;
        if (j < b.size() && isDigit(b.at(j)))
            return -1;
        if (firstDifference)
            return firstDifference;
    }
    return 0;
}

} // namespace

bool isValid(const QString &version)
{
    // A colon only after the epoch, a hyphen only before a revision that is not empty.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9]{1,9}:)?[0-9][A-Za-z0-9.+~-]{0,255}")));
    return form.match(version).hasMatch() && !version.endsWith(u'-');
}

int compare(const QString &a, const QString &b)
{
    const Parts x = split(a), y = split(b);
    if (x.epoch != y.epoch)
        return x.epoch < y.epoch ? -1 : 1;
    if (const int upstream = comparePart(x.upstream, y.upstream))
        return upstream;
    return comparePart(x.revision, y.revision);
}

} // namespace DebianVersion
