/*
 * Gathers the text logged to one category into a shared static list while an instance lives. The
 * constructor stores the category name, empties the list, turns on that category's debug output
 * and installs the static handler. The destructor puts back the handler it replaced. Name and list
 * are function statics, so a second capture would overwrite the first's.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// The lines written to one logging category (debug included) while it lives. One at a time.
class LogCapture
{
public:
    explicit LogCapture(const char *category)
    {
        name() = category;
        lines().clear();
        QLoggingCategory::setFilterRules(QString::fromLatin1(category) + u".debug=true");
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    // Only the lines that start with `prefix`.
    static QStringList starting(const QString &prefix)
    {
        QStringList out;
        for (const QString &l : lines()) {
            if (l.startsWith(prefix))
                out << l;
        }
        return out;
    }

private:
    static const char *&name()
    {
        static const char *n = nullptr;
        return n;
    }
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        // Names are compared by content; messages of other categories are dropped, not passed on
        // to the previous handler.
        if (qstrcmp(context.category, name()) == 0)
            lines() << text;
    }
    QtMessageHandler m_previous;
};
