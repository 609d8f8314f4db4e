/*
 * Defines the record layout of one downloaded file and the checks that compare it with the disk.
 * make() fills a fresh record with the cleaned path as key, the photo id and the file's identity.
 * identity() reads the four integer fields back, and holds() and isGone() compare them with
 * FileIdentity::of for the path as it is now.
 */
#include "DownloadedFile.h"

#include "FilePlace.h"

#include <QDir>

namespace {
using Kind = RecordSchema::Kind;

// The defaults follow the schema order: empty id and photo, and the four identity fields unset.
QVariantList fileDefaults()
{
    return {QStringLiteral(""), QStringLiteral(""), QVariant(), QVariant(), QVariant(), QVariant()};
}
} // namespace

const RecordSchema &DownloadedFile::schema()
{
    static const RecordSchema s{
        QStringLiteral("DownloadedFile"),
        {
            {QStringLiteral("id"), Kind::Text},
            {QStringLiteral("photo"), Kind::Text},
            {QStringLiteral("device"), Kind::OptionalInteger},
            {QStringLiteral("inode"), Kind::OptionalInteger},
            {QStringLiteral("size"), Kind::OptionalInteger},
            {QStringLiteral("modifiedNs"), Kind::OptionalInteger},
        },
        &fileDefaults,
    };
    return s;
}

DownloadedFile::DownloadedFile()
    : RecordObject(schema())
{
}

DownloadedFile::DownloadedFile(std::shared_ptr<RecordRow> row)
    : RecordObject(std::move(row))
{
}

QString DownloadedFile::keyOf(const QString &path)
{
    // An empty path gives a null key; any other path is cleaned, for example "/a/./b/../c.jpg"
    // becomes "/a/c.jpg".
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

DownloadedFilePtr DownloadedFile::make(const QString &photoId, const QString &path, const FileIdentity &identity)
{
    if (photoId.isEmpty() || path.isEmpty())
        return {};
    auto made = std::make_shared<DownloadedFile>();
    made->setField(IdField, keyOf(path));
    made->setField(PhotoField, photoId);
    made->setIdentity(identity);
    return made;
}

std::optional<FileIdentity> DownloadedFile::identity() const
{
    const auto device = optionalInteger(DeviceField);
    const auto inode = optionalInteger(InodeField);
    const auto size = optionalInteger(SizeField);
    const auto modified = optionalInteger(ModifiedNsField);
    // If any one field is missing, the identity is unknown, because a partial identity cannot be
    // compared.
    if (!device || !inode || !size || !modified)
        return std::nullopt;
    // Device and inode numbers are unsigned; SQLite holds them bit for bit in a signed integer.
    return FileIdentity{quint64(*device), quint64(*inode), *size, *modified};
}

void DownloadedFile::setIdentity(const FileIdentity &identity)
{
    // The cast keeps the bits, and identity() casts back to quint64, so a number above qint64's
    // maximum is stored as a negative value and still comes back the same.
    setField(DeviceField, qint64(identity.device));
    setField(InodeField, qint64(identity.inode));
    setField(SizeField, identity.size);
    setField(ModifiedNsField, identity.modifiedNs);
}

bool DownloadedFile::holds() const
{
    const std::optional<FileIdentity> recorded = identity();
    if (!recorded || path().isEmpty())
        return false;
    const std::optional<FileIdentity> now = FileIdentity::of(path());
    // holds() is also false when no identity can be read for the path now, for example when no
    // file is there.
    return now && recorded->isStill(*now);
}

bool DownloadedFile::names(const QString &path) const
{
    return FilePlace::same(this->path(), path);
}

bool DownloadedFile::isGone() const
{
    return FilePlace::hasFolder(path()) && !holds();
}
