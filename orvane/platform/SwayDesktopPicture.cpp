#include "SwayDesktopPicture.h"

#include "AppPaths.h"
#include "SwayIpc.h"
#include "SwayReply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

SwayDesktopPicture::SwayDesktopPicture(const QString &socketPath)
    : m_socketPath(socketPath.isEmpty() ? qEnvironmentVariable("SWAYSOCK") : socketPath)
{
}

QString SwayDesktopPicture::quotedPath(const QString &path)
{
    // For wordexp: single quotes keep everything literal. A single quote, a double quote, "$" and
    // blanks are written outside them, each escaped by a backslash: "$" so that sway's own
    // variable expansion skips it, blanks so that no two ever meet (sway rewrites a double blank),
    // double quotes so that sway's command quoting below is never ended.
    QString word = QStringLiteral("'");
    for (const QChar c : path) {
        if (c == u'\'' || c == u'"' || c == u'$' || c == u' ') {
            word += u'\'';
            word += u'\\';
            word += c;
            word += u'\'';
        } else {
            word += c;
        }
    }
    word += u'\'';
    // For sway's command language: one double-quoted argument, so that ";", "," and blanks
    // inside neither end the command nor split the argument.
    return u'"' + word + u'"';
}

namespace {

// Points `link` at `target` in one rename, so that it never points nowhere while swaybg may read it.
bool pointLink(const QString &link, const QString &target)
{
    const QString staged = link + u".new";
    QFile::remove(staged);
    if (QFile::link(target, staged)
        && std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(link).constData()) == 0)
        return true;
    QFile::remove(staged);
    return false;
}

QStringList outputLinks(const QString &dir, const QString &output)
{
    return QDir(dir).entryList({u"sway-" + output, u"sway-" + output + u".*"}, QDir::Files | QDir::System);
}

} // namespace

Result<SwayDesktopPicture::OutputLink> SwayDesktopPicture::linkFor(const QString &output, const QString &file)
{
    // sway's command parser splits some quoted names however they are escaped (a run of double
    // quotes before a ";"), so sway gets a link with a plain name instead: one per output, since
    // every set restarts swaybg for all outputs and each must still find its picture.
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(file).suffix();
    const QString dir = AppPaths::cacheDir();
    OutputLink out;
    out.path = dir + u"/sway-" + output + (plainSuffix.match(suffix).hasMatch() ? u'.' + suffix : QString());
    const QFileInfo before(out.path);
    if (before.isSymLink())
        out.previousTarget = before.symLinkTarget();
    // To the file itself, even when it is reached through links (the output's own one included).
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (!pointLink(out.path, canonical.isEmpty() ? file : canonical))
        return Failure{QStringLiteral("cannot make a link to the picture in %1").arg(dir)};
    return out;
}

void SwayDesktopPicture::keep(const QString &output, const OutputLink &link)
{
    // A link left by a picture with another suffix would otherwise stay behind.
    const QString dir = QFileInfo(link.path).absolutePath();
    for (const QString &name : outputLinks(dir, output)) {
        if (dir + u'/' + name != link.path)
            QFile::remove(dir + u'/' + name);
    }
}

void SwayDesktopPicture::undo(const OutputLink &link)
{
    // sway still shows, and on its next restart of swaybg reads, what the link pointed at before.
    if (!link.previousTarget || !pointLink(link.path, *link.previousTarget))
        QFile::remove(link.path);
}

Result<QString> SwayDesktopPicture::outputName(const ScreenInfo &screen) const
{
    const auto reply = SwayIpc(m_socketPath).request(SwayIpc::GetOutputs, {});
    if (!reply)
        return Failure{reply.error()};
    return SwayReply::outputFor(*reply, screen.id, screen.geometry.topLeft());
}

Result<void> SwayDesktopPicture::apply(const ScreenInfo &screen, const QString &file)
{
    if (m_socketPath.isEmpty())
        return Failure{QStringLiteral("SWAYSOCK is not set")};
    const auto output = outputName(screen);
    if (!output)
        return Failure{output.error()};
    const auto link = linkFor(*output, file);
    if (!link)
        return Failure{link.error()};
    if (const Result<void> ran = runBackgroundCommand(*output, link->path); !ran) {
        undo(*link);
        return ran;
    }
    keep(*output, *link);
    m_current.insert(screen.id, file);
    return {};
}

Result<void> SwayDesktopPicture::runBackgroundCommand(const QString &output, const QString &path) const
{
    const QString command = u"output " + output + u" bg " + quotedPath(path) + u" fill";
    const auto reply = SwayIpc(m_socketPath).request(SwayIpc::RunCommand, command.toUtf8());
    if (!reply)
        return Failure{reply.error()};
    return SwayReply::commandResult(*reply);
}

std::optional<QString> SwayDesktopPicture::readBack(const ScreenInfo &screen)
{
    const auto it = m_current.constFind(screen.id);
    if (it == m_current.cend())
        return std::nullopt;
    return *it;
}
