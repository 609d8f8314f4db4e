#include "ImageFileManager.h"

#include "DecodeBudget.h"
#include "FittedSize.h"
#include "HeifCodec.h"
#include "Logging.h"
#include "OwnFileChanges.h"
#include "PictureSizeLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {
constexpr qsizetype sniffBytes = 64;
// Measurements in points times a scale land a hair off whole pixels.
constexpr double pixelSlack = 1e-6;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

Result<void> ImageFileManager::writeHEIF(const QImage &image, const QString &path, int quality, int threads)
{
    QString why;
    const QByteArray bytes = HeifCodec::encode(image, quality, &why, threads);
    if (bytes.isEmpty())
        return Failure{why};
    // A temporary name of our own choosing: it is written down as ours before the file exists,
    // so that a watch of the folder knows every event of this write for the program's own.
    const QString temporary = QStringLiteral("%1.%2.tmp").arg(path, QUuid::createUuid().toString(QUuid::Id128).left(12));
    OwnFileChanges::Scope own({temporary, path});
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Failure{file.errorString()};
    const QFileInfo existing(path);
    if (existing.isFile())
        file.setPermissions(existing.permissions()); // as a replaced file was
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    std::error_code moved;
    if (written)
        std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(path).toStdString(), moved);
    if (!written || moved) {
        QFile::remove(temporary);
        return Failure{written ? QString::fromStdString(moved.message()) : writeError};
    }
    return {};
}

Result<void> ImageFileManager::makeThumbnail(const QString &from, const QString &to, const QSizeF &size, qreal scale)
{
    const QSize box = (size * scale).toSize();
    QString why;
    const QImage thumbnail = readImage(from, box, &why);
    Result<void> made = thumbnail.isNull() ? Failure{why} : writeHEIF(thumbnail, to, heifQuality, 1);
    if (!made)
        qCWarning(lcPlatform) << "Thumbnail of" << from << "failed:" << made.error();
    return made;
}

std::optional<QSizeF> ImageFileManager::pixelSize(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (HeifCodec::isHeif(file.peek(sniffBytes))) {
        const std::optional<QSize> size = HeifCodec::sizeOfDevice(&file);
        return size ? std::optional<QSizeF>(QSizeF(*size)) : std::nullopt;
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? std::optional<QSizeF>(QSizeF(size)) : std::nullopt;
}

QImage ImageFileManager::readImage(const QString &path, const QSize &fitIn, QString *error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(path));
        return {};
    }
    return readImage(&file, fitIn, error);
}

QImage ImageFileManager::readImage(QIODevice *device, const QSize &fitIn, QString *error)
{
    // Fitted in the decoder's process: a thumbnail never comes here at full size.
    if (HeifCodec::isHeif(device->peek(sniffBytes))) {
        const Result<QByteArray> bytes = HeifCodec::readWhole(device);
        if (!bytes) {
            setError(error, bytes.error());
            return {};
        }
        return HeifCodec::decode(*bytes, fitIn, error);
    }
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // Checked on the header's word, before the reader allocates; a reader that cannot tell the
    // size beforehand still meets Qt's allocation limit, which the policy sets.
    PictureSizeLimit::install();
    if (stored.isValid() && !PictureSizeLimit::allows(stored, error))
        return {};
    if (stored.isValid() && fitIn.isValid()) {
        // Fit the upright picture; the reader scales before it turns the picture.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize target = fittedSize(upright, fitIn);
        if (target != upright)
            reader.setScaledSize(turned ? target.transposed() : target);
    }
    // A size the header does not tell takes the whole budget.
    const DecodeBudget::Ticket ticket =
        DecodeBudget::shared()->acquire(stored.isValid() ? qint64(stored.width()) * stored.height() : 0);
    const QImage image = reader.read();
    if (image.isNull())
        setError(error, reader.errorString());
    return image;
}

QImage ImageFileManager::readImageCovering(const QString &path, const QSize &cover, QString *error)
{
    QSize decodeSize;
    if (!cover.isEmpty()) {
        if (const auto stored = pixelSize(path)) {
            const QSize size = stored->toSize();
            decodeSize = coveringSize(size, cover).expandedTo(coveringSize(size.transposed(), cover));
        }
    }
    return readImage(path, decodeSize, error);
}

QSize ImageFileManager::coveringSize(const QSize &size, const QSize &target)
{
    const double ratio = std::max(double(target.width()) / size.width(), double(target.height()) / size.height());
    return {std::max(target.width(), int(std::floor(size.width() * ratio + pixelSlack))),
            std::max(target.height(), int(std::floor(size.height() * ratio + pixelSlack)))};
}
