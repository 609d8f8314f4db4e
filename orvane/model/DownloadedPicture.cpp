/*
 * Defines the record layout that marks a photo's downloads, together with the latest stored file
 * and its identity. make() creates a record that carries only the photo id. setFile() records or
 * clears the path and all four identity fields together, and identity() reads them back.
 */
#include "DownloadedPicture.h"

#include <QDir>

namespace {
using Kind = RecordSchema::Kind;

// The defaults are an empty id and every other field unset, so a fresh record says a download
// began and stored no file.
QVariantList downloadDefaults()
{
    return {QStringLiteral(""), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
}
} // namespace

const RecordSchema &DownloadedPicture::schema()
{
    static const RecordSchema s{
        QStringLiteral("DownloadedPicture"),
        {
            {QStringLiteral("id"), Kind::Text},
            {QStringLiteral("file"), Kind::OptionalText},
            {QStringLiteral("device"), Kind::OptionalInteger},
            {QStringLiteral("inode"), Kind::OptionalInteger},
            {QStringLiteral("size"), Kind::OptionalInteger},
            {QStringLiteral("modifiedNs"), Kind::OptionalInteger},
        },
        &downloadDefaults,
    };
    return s;
}

DownloadedPicture::DownloadedPicture()
    : RecordObject(schema())
{
}

DownloadedPicture::DownloadedPicture(std::shared_ptr<RecordRow> row)
    : RecordObject(std::move(row))
{
}

DownloadedPicturePtr DownloadedPicture::make(const QString &photoId)
{
    if (photoId.isEmpty())
        return {};
    auto made = std::make_shared<DownloadedPicture>();
    made->setField(IdField, photoId);
    return made;
}

std::optional<FileIdentity> DownloadedPicture::identity() const
{
    const auto device = optionalInteger(DeviceField);
    const auto inode = optionalInteger(InodeField);
    const auto size = optionalInteger(SizeField);
    const auto modified = optionalInteger(ModifiedNsField);
    // An empty path also gives none here, which matches setFile clearing every field whenever the
    // path is not recorded.
    if (file().isEmpty() || !device || !inode || !size || !modified)
        return std::nullopt;
    // Device and inode numbers are unsigned; SQLite holds them bit for bit in a signed integer.
    return FileIdentity{quint64(*device), quint64(*inode), *size, *modified};
}

void DownloadedPicture::setFile(const QString &file, const std::optional<FileIdentity> &identity)
{
    // The path and the four identity fields are set or cleared together; a path given without an
    // identity, for example, stores nothing and leaves file() empty.
    const bool recorded = !file.isEmpty() && identity;
    // The path is cleaned the same way as DownloadedFile::keyOf does it.
    setField(FileField, recorded ? QVariant(QDir::cleanPath(file)) : QVariant());
    setField(DeviceField, recorded ? QVariant(qint64(identity->device)) : QVariant());
    setField(InodeField, recorded ? QVariant(qint64(identity->inode)) : QVariant());
    setField(SizeField, recorded ? QVariant(identity->size) : QVariant());
    setField(ModifiedNsField, recorded ? QVariant(identity->modifiedNs) : QVariant());
}
