/*
 * Implements Photo records: the schema with defaults, builders from values or a local file,
 * copies, queries through the shared RealmManager, and derived sizes and file addresses. make
 * fills an unsaved Photo and then derives the size flags from its width and height. The derived
 * getters first check isInvalidated and answer empty. File addresses join a Preferences folder
 * with wallpaperFileName or id + ".heic", and only names accepted by isSafePathComponent are
 * joined.
 */
#include "Photo.h"

#include "UID.h"

#include "Clock.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "SafePathComponent.h"
#include "WebAddress.h"

#include <QDir>
#include <QFileInfo>

namespace {
using Kind = RecordSchema::Kind;

// One value per schema field, in schema order: width and height 0, linkable and all four flags
// false, status active, and both dates at one clock reading.
QVariantList photoDefaults()
{
    const QDateTime now = Clock::shared()->currentDate();
    return {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
            QVariant::fromValue<qint64>(0), QVariant::fromValue<qint64>(0), QVariant(), false, QVariant(),
            toText(PhotoStatus::Active), QVariant(), QVariant(), QVariant(), false, false, false, false, now, now};
}

// An empty folder or a name rejected by isSafePathComponent gives an empty URL instead of a path.
QUrl fileIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !isSafePathComponent(name))
        return {};
    return QUrl::fromLocalFile(QDir(folder).filePath(name));
}

QUrl parsedUrl(const QString &text)
{
    if (text.isEmpty())
        return {};
    // StrictMode rejects malformed text, and an invalid result becomes an empty URL.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}
} // namespace

const RecordSchema &Photo::schema()
{
    static const RecordSchema s{
        QStringLiteral("Photo"),
        {
            {QStringLiteral("id"), Kind::OptionalText},
            {QStringLiteral("type"), Kind::OptionalText},
            {QStringLiteral("filename"), Kind::OptionalText},
            {QStringLiteral("creator"), Kind::OptionalText},
            {QStringLiteral("blurHash"), Kind::OptionalText},
            {QStringLiteral("color"), Kind::OptionalText},
            {QStringLiteral("width"), Kind::OptionalInteger},
            {QStringLiteral("height"), Kind::OptionalInteger},
            {QStringLiteral("link"), Kind::OptionalText},
            {QStringLiteral("linkable"), Kind::OptionalBoolean},
            {QStringLiteral("heading"), Kind::OptionalText},
            {QStringLiteral("status"), Kind::OptionalText},
            {QStringLiteral("rawUrl"), Kind::OptionalText},
            {QStringLiteral("thumbUrl"), Kind::OptionalText},
            {QStringLiteral("fullUrl"), Kind::OptionalText},
            {QStringLiteral("isAd"), Kind::Boolean},
            {QStringLiteral("is5K"), Kind::Boolean},
            {QStringLiteral("is4K"), Kind::Boolean},
            {QStringLiteral("isPortial"), Kind::Boolean},
            {QStringLiteral("insertedAt"), Kind::Date},
            {QStringLiteral("updatedAt"), Kind::Date},
        },
        &photoDefaults,
    };
    return s;
}

Photo::Photo()
    : RecordObject(schema())
{
}

Photo::Photo(std::shared_ptr<RecordRow> row)
    : RecordObject(std::move(row))
{
}

PhotoPtr Photo::make(const Values &v)
{
    // Without an id no photo is made, and the caller gets null.
    if (v.id.isEmpty())
        return {};
    auto photo = std::make_shared<Photo>();
    photo->setId(v.id);
    photo->setType(v.type);
    photo->setFilename(v.filename);
    photo->setCreator(v.creator);
    photo->setBlurHash(v.blurHash);
    photo->setColor(v.color);
    photo->setWidth(v.width);
    photo->setHeight(v.height);
    photo->setLink(v.link);
    photo->setLinkable(v.linkable);
    photo->setHeading(v.heading);
    photo->setRawUrl(v.rawUrl);
    photo->setThumbUrl(v.thumbUrl);
    photo->setFullUrl(v.fullUrl);
    photo->setWpUrl(v.wpUrl);
    // An invalid date keeps the default of the current time.
    if (v.insertedAt.isValid())
        photo->setInsertedAt(v.insertedAt);
    if (v.updatedAt.isValid())
        photo->setUpdatedAt(v.updatedAt);
    photo->computeSizeFlags();
    return photo;
}

void Photo::computeSizeFlags()
{
    const auto w = width();
    const auto h = height();
    // With width or height absent the flags keep their values.
    if (!w || !h)
        return;
    // 6000×4000 is 5K only; 3840×2160 is 4K; 2000×3000 is neither but is portrait (isPortial).
    const bool fiveK = *w >= 5120 || *h >= 5120;
    setIs5K(fiveK);
    setIs4K(!fiveK && (*w >= 3840 || *h >= 3840));
    setIsPortial(*w < *h);
}

PhotoPtr Photo::fromLocalUrl(const QUrl &url)
{
    return fromLocalUrl(url, url.isLocalFile() ? ImageFileManager::pixelSize(url.toLocalFile()) : std::nullopt);
}

PhotoPtr Photo::fromLocalUrl(const QUrl &url, const std::optional<QSizeF> &size)
{
    // A URL that is not a local file gives an empty Photo with no id.
    if (!url.isLocalFile())
        return std::make_shared<Photo>();
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    return make({
        .id = UID::md5Hex(name),
        .type = toText(PhotoType::Locally),
        .filename = name,
        .width = size ? qint64(size->width()) : 1024,
        .height = size ? qint64(size->height()) : 1024,
    });
}

PhotoPtr Photo::unmanagedCopy() const
{
    PhotoPtr copy = make({
        .id = id(), .type = type(), .creator = creator(), .blurHash = blurHash(), .color = color(),
        .width = width(), .height = height(), .link = link(), .linkable = linkable(), .heading = heading(),
        .rawUrl = rawUrl(), .thumbUrl = thumbUrl(), .fullUrl = fullUrl(), .wpUrl = wpUrl(),
        .insertedAt = insertedAt(), .updatedAt = updatedAt(),
    });
    return copy;
}

PhotoPtr Photo::detachedCopy() const
{
    auto copy = std::make_shared<Photo>();
    copyPresentFieldsTo(*copy);
    return copy;
}

QList<PhotoPtr> Photo::photosOfType(const QString &type)
{
    return RealmManager::shared()->objects<Photo>(Predicate::equal(QStringLiteral("type"), type));
}

QList<PhotoPtr> Photo::photosWithIds(const QStringList &ids)
{
    return RealmManager::shared()->objects<Photo>(Predicate::in(QStringLiteral("id"), ids));
}

bool Photo::deletePhoto(const QString &id)
{
    RealmManager *realm = RealmManager::shared();
    const PhotoPtr stored = realm->object<Photo>(id);
    // A photo that is not stored counts as deleted.
    return !stored || realm->write([&] { realm->remove(*stored); });
}

bool Photo::upsertPhoto(QVariantMap values) const
{
    // Without an id there is no record to address, so nothing is written.
    if (id().isEmpty())
        return false;
    values.insert(QStringLiteral("id"), id());
    values.insert(QStringLiteral("updatedAt"), Clock::shared()->currentDate());
    RealmManager *realm = RealmManager::shared();
    return realm->write([&] { realm->create<Photo>(values); });
}

QList<LibraryPtr> Photo::library() const
{
    RealmManager *realm = this->realm();
    if (!realm || isInvalidated())
        return {};
    // Answers the libraries whose lists hold this photo; an unsaved or invalidated photo has none.
    return realm->bindAll<Library>(realm->linkingLibraries(row()));
}

std::optional<QSizeF> Photo::blurSize() const
{
    const auto w = width();
    const auto h = height();
    // The width-0 check avoids a division by zero; the default width is 0.
    if (isInvalidated() || !w || !h || *w == 0)
        return std::nullopt;
    // The blur image is 32 wide with the aspect kept: 4000×3000 gives 32×24.
    return QSizeF(32.0, double(*h) * (32.0 / double(*w)));
}

QUrl Photo::linkURL() const
{
    return isInvalidated() ? QUrl() : parsedUrl(link());
}

std::optional<QSizeF> Photo::cardSize() const
{
    const auto w = width();
    const auto h = height();
    // An image narrower than cardWidth has no card size.
    if (isInvalidated() || !w || !h || *w < cardWidth)
        return std::nullopt;
    // Whole-number divisions, as the cards have always been measured.
    return QSizeF(double(cardWidth), double(*h / (*w / cardWidth)));
}

QUrl Photo::thumbnailURL() const
{
    if (isInvalidated())
        return {};
    if (photoType() == PhotoType::Locally)
        return localThumbFileURL();
    // The service's address passes the web-address rule: a "file:" path (even a FIFO) or any other
    // scheme never reaches the image reader. Only imported pictures have thumbnail files.
    return WebAddress::parse(thumbUrl());
}

QString Photo::wallpaperFileName() const
{
    if (!isSafePathComponent(id()))
        return {};
    // Local photos keep their own file name; the others are named by id with ".heic".
    return photoType() == PhotoType::Locally ? filename() : id() + u".heic";
}

QUrl Photo::localFileURL() const
{
    if (isInvalidated())
        return {};
    return fileIn(Preferences::shared()->desktopImageDirectory(), wallpaperFileName());
}

QUrl Photo::localThumbFileURL() const
{
    if (isInvalidated() || !isSafePathComponent(id()))
        return {};
    return fileIn(Preferences::shared()->desktopImageThumbDirectory(), id() + u".heic");
}

QUrl Photo::localNotchFileURL() const
{
    if (isInvalidated())
        return {};
    return fileIn(Preferences::shared()->desktopImageNotchDirectory(), wallpaperFileName());
}
