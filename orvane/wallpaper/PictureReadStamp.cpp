#include "PictureReadStamp.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A symbolic link in the folder is imported as the picture it names: that picture is the file.
std::optional<FileIdentity> identityOf(const QString &path)
{
    return FileIdentity::of(QFileInfo(path).canonicalFilePath());
}

} // namespace

PictureReadStamp PictureReadStamp::take(const QString &path)
{
    PictureReadStamp stamp;
    stamp.m_path = path;
    stamp.m_identity = identityOf(path);
    return stamp;
}

PictureReadStamp::Standing PictureReadStamp::standing(const QString &folder) const
{
    if (folder.isEmpty() || QDir::cleanPath(QFileInfo(m_path).path()) != QDir::cleanPath(folder))
        return Standing::Gone;
    const std::optional<FileIdentity> now = identityOf(m_path);
    if (!now)
        return Standing::Gone;
    return m_identity == now ? Standing::Current : Standing::Changed;
}
