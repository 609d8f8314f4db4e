/*
 * Looks up localized strings from per-language folders of *.strings files. Each (root, folder,
 * table) table is parsed once on first use and cached in a mutex-guarded process-wide map. A
 * language without a folder falls back to Base. Reader is a small scanner over the text of one
 * file, and parse() drives it entry by entry.
 */
#include "LocalizationTable.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Tables
{
    QMutex mutex;
    // The cache key includes the root, so a different bundle or a root set through setRoot gets
    // its own tables.
    QString root = QStringLiteral(":/l10n");
    // By bundle, folder and table; none: no such folder.
    QHash<QString, std::optional<QHash<QString, QString>>> byFolder;
};

Tables &tables()
{
    // A function-local static is built once even when first reached from several threads.
    static Tables t;
    return t;
}

bool isFolderName(const QString &language)
{
    // Rejects names that could climb out of the root or name a subfolder, so a language or table
    // name can only pick one direct child.
    return !language.isEmpty() && language != u"." && language != u".." && !language.contains(u'/');
}

// The table `table` of the folder (every *.strings file of it when `table` is empty); none when
// the folder is not there. A folder without that table gives an empty one.
std::optional<QHash<QString, QString>> loadFolder(const QString &root, const QString &folder, const QString &table)
{
    const QDir dir(root + u'/' + folder);
    if (!isFolderName(folder) || !dir.exists())
        return std::nullopt;
    QHash<QString, QString> entries;
    // A table name that is not a plain name gives no files and so an empty table, not none.
    const QStringList files = table.isEmpty() ? dir.entryList({QStringLiteral("*.strings")}, QDir::Files, QDir::Name)
                            : isFolderName(table) ? QStringList{table + u".strings"}
                                                  : QStringList{};
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        // A folder that lacks the named file still yields a table, only an empty one.
        if (!file.exists())
            continue;
        // A damaged file keeps the entries it read before the fault; the remaining files are still
        // read.
        const Result<void> read = file.open(QIODevice::ReadOnly) ? LocalizationTable::parse(file.readAll(), entries)
                                                                 : Failure{file.errorString()};
        if (!read)
            qCWarning(lcPlatform) << "Localization table" << file.fileName() << "is damaged:" << read.error();
    }
    return entries;
}

// The table, loaded on first use. Callers hold the mutex.
const std::optional<QHash<QString, QString>> &folderTable(Tables &t, const QString &root, const QString &folder,
                                                          const QString &table)
{
    // Newlines join the parts, so distinct (root, folder, table) triples cannot run together into
    // one key.
    const QString key = root + u'\n' + folder + u'\n' + table;
    auto it = t.byFolder.find(key);
    if (it == t.byFolder.end())
        it = t.byFolder.insert(key, loadFolder(root, folder, table));
    return *it;
}

// Scans one file's text, skipping blanks and comments between tokens and counting lines for error
// messages.
class Reader
{
public:
    explicit Reader(const QString &text) : m_text(text) {}

    bool atEnd() { skipBlanks(); return m_pos >= m_text.size(); }
    int line() const { return m_line; }

    bool expect(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::optional<QString> quoted()
    {
        if (!expect(u'"'))
            return std::nullopt;
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                return out;
            if (c == u'\n')
                ++m_line;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return std::nullopt;
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n': out += u'\n'; break;
            case 't': out += u'\t'; break;
            case 'r': out += u'\r'; break;
            case 'u':
            case 'U': {
                bool ok = false;
                const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok || m_pos + 4 > m_text.size())
                    return std::nullopt;
                m_pos += 4;
                out += QChar(char16_t(code));
                break;
            }
            // Any other escaped character is kept as written, e.g. \q gives q.
            default: out += e; break; // \" \\ \' and any other character stand for themselves
            }
        }
        return std::nullopt;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == u'\n') {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == u"//") {
                while (m_pos < m_text.size() && m_text.at(m_pos) != u'\n')
                    ++m_pos;
            } else if (m_text.mid(m_pos, 2) == u"/*") {
                const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
                const qsizetype stop = end < 0 ? m_text.size() : end + 2;
                // The newlines inside a block comment still count, so later line numbers stay
                // right; an unclosed comment runs to the end of the text.
                m_line += int(m_text.mid(m_pos, stop - m_pos).count(u'\n'));
                m_pos = stop;
            } else {
                return;
            }
        }
    }

    // A reference only: the text passed in must outlive the Reader.
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

} // namespace

Result<void> LocalizationTable::parse(const QByteArray &bytes, QHash<QString, QString> &entries)
{
    const QString text = QString::fromUtf8(bytes);
    Reader reader(text);
    while (!reader.atEnd()) {
        // The line is taken before the key, so an error names the line where the entry began.
        const int line = reader.line();
        const std::optional<QString> key = reader.quoted();
        std::optional<QString> value;
        if (key && reader.expect(u'='))
            value = reader.quoted();
        if (!value || !reader.expect(u';'))
            return Failure{QStringLiteral("line %1: expected \"key\" = \"value\";").arg(line)};
        // A key seen again, in this file or a later one of the folder, replaces the earlier text.
        entries.insert(*key, *value);
    }
    return {};
}

std::optional<QString> LocalizationTable::find(const QString &key, const QString &language, const QString &tableName,
                                               const QString &bundle)
{
    Tables &t = tables();
    QMutexLocker lock(&t.mutex);
    // A bundle names a folder of language folders that is used instead of the current root.
    const QString root = bundle.isEmpty() ? t.root : bundle;
    const auto *table = &folderTable(t, root, language, tableName);
    // Falls back to Base only when the language has no folder at all; a folder that lacks the key
    // gives none.
    if (!*table)
        table = &folderTable(t, root, QString::fromLatin1(baseFolder), tableName);
    if (!*table)
        return std::nullopt;
    const auto it = (*table)->constFind(key);
    if (it == (*table)->constEnd())
        return std::nullopt;
    return *it;
}

QString LocalizationTable::text(const QString &key, const QString &language, const QString &table,
                                const QString &bundle)
{
    return find(key, language, table, bundle).value_or(key);
}

QStringList LocalizationTable::languages()
{
    QStringList out = QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    out.removeAll(QString::fromLatin1(baseFolder));
    return out;
}

QString LocalizationTable::systemLanguage()
{
    return systemLanguage(QLocale::system().uiLanguages());
}

QString LocalizationTable::systemLanguage(const QStringList &preferred)
{
    const QStringList available = languages();
    for (QString code : preferred) {
        // Locale names such as de_AT are written with a dash before being matched.
        code.replace(u'_', u'-');
        // "zh-Hans-CN" tries "zh-Hans-CN", then "zh-Hans", then "zh"; codes compare exactly.
        for (;;) {
            if (available.contains(code))
                return code;
            const qsizetype dash = code.lastIndexOf(u'-');
            // Stops when no dash is left, or when the dash is the first character.
            if (dash <= 0)
                break;
            code.truncate(dash);
        }
    }
    return QStringLiteral("en");
}

void LocalizationTable::setRoot(const QString &root)
{
    Tables &t = tables();
    QMutexLocker lock(&t.mutex);
    t.root = root.isEmpty() ? QStringLiteral(":/l10n") : root;
    // Clearing the cache makes the next lookup read the tables from the new root.
    t.byFolder.clear();
}

QString LocalizationTable::root()
{
    Tables &t = tables();
    QMutexLocker lock(&t.mutex);
    return t.root;
}
