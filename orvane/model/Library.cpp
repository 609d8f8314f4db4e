/*
 * Manages the Library record: its schema and defaults, a cached default library, and an ordered
 * photo list. A stored library keeps that list in RealmManager; an unsaved one keeps it in
 * m_unmanagedPhotos. Every list method first asks realm(). A null realm means the in-memory list
 * is used, an invalidated stored object answers empty or false, and otherwise the call goes to
 * RealmManager's list helpers. Changes to a stored list run inside realm->write and adjust
 * photosCount by hand in that same write, only when the list change itself succeeded.
 */
#include "Library.h"

#include "Clock.h"
#include "InProcessFlakeMaker.h"
#include "Logging.h"
#include "RealmManager.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {
using Kind = RecordSchema::Kind;

// Values in schema order: id, name, type, status, photosCount, insertedAt, updatedAt. The id is
// null when InProcessFlakeMaker gives none, and both dates share one reading of the clock.
QVariantList libraryDefaults()
{
    const QDateTime now = Clock::shared()->currentDate();
    const std::optional<qint64> id = InProcessFlakeMaker::nextFlakeID();
    return {id ? QVariant(QString::number(*id)) : QVariant(), QVariant(), QVariant(), QStringLiteral("active"),
            QVariant::fromValue<qint64>(0), now, now};
}

// Formats indexes for the debug log, e.g. {0, 3, 5} becomes "[0, 3, 5]".
QString listText(const QList<int> &positions)
{
    QStringList parts;
    for (int p : positions)
        parts << QString::number(p);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}
} // namespace

const RecordSchema &Library::schema()
{
    static const RecordSchema s{
        QStringLiteral("Library"),
        {
            {QStringLiteral("id"), Kind::OptionalText},
            {QStringLiteral("name"), Kind::OptionalText},
            {QStringLiteral("type"), Kind::OptionalText},
            {QStringLiteral("status"), Kind::OptionalText},
            {QStringLiteral("photosCount"), Kind::Integer},
            {QStringLiteral("insertedAt"), Kind::Date},
            {QStringLiteral("updatedAt"), Kind::Date},
        },
        &libraryDefaults,
    };
    return s;
}

Library::Library()
    : RecordObject(schema())
{
}

Library::Library(std::shared_ptr<RecordRow> row)
    : RecordObject(std::move(row))
{
}

// The cached object is reused only while it is stored in the current shared database. Otherwise
// the cache is dropped and the library is looked up by name before one is made.
LibraryPtr Library::defaultLibrary()
{
    static LibraryPtr strong; // checked against the shared database, which tests may replace
    RealmManager *realm = RealmManager::shared();
    if (strong && strong->isManaged() && strong->realm() == realm)
        return strong;
    strong.reset();
    if (LibraryPtr found = find(QString::fromLatin1(defaultName))) {
        strong = found;
        return strong;
    }
    auto made = std::make_shared<Library>();
    made->setName(QString::fromLatin1(defaultName));
    // Only a committed write fills the cache, so a failed store leaves it empty and the next call
    // tries again.
    if (realm->write([&] { realm->add(made); }))
        strong = made;
    else
        qCWarning(lcDb) << "DB: the default library could not be stored; it will be made again";
    return made;
}

// Answers the first match that objects<Library> returns, or null when no library has this name.
LibraryPtr Library::find(const QString &name)
{
    const QList<LibraryPtr> found =
        RealmManager::shared()->objects<Library>(Predicate::equal(QStringLiteral("name"), name));
    return found.isEmpty() ? LibraryPtr() : found.first();
}

bool Library::upsertLibrary(QVariantMap values) const
{
    // An object without an id cannot address a stored record, so nothing is written.
    if (id().isEmpty())
        return false;
    // The object's own id and a fresh updatedAt override whatever the caller put in `values`.
    values.insert(QStringLiteral("id"), id());
    values.insert(QStringLiteral("updatedAt"), Clock::shared()->currentDate());
    RealmManager *realm = RealmManager::shared();
    return realm->write([&] { realm->create<Library>(values); });
}

QList<PhotoPtr> Library::photos() const
{
    RealmManager *realm = this->realm();
    if (!realm)
        return m_unmanagedPhotos;
    if (isInvalidated())
        return {};
    // An empty predicate selects every entry of the list, in list order.
    return realm->bindAll<Photo>(realm->listRows(row(), {}));
}

QList<LibraryPhotoList::ListedPhoto> Library::listedPhotos() const
{
    RealmManager *realm = this->realm();
    if (realm)
        return isInvalidated() ? QList<LibraryPhotoList::ListedPhoto>() : realm->listedPhotos(row());
    QList<LibraryPhotoList::ListedPhoto> entries;
    // Null entries of the in-memory list are skipped rather than dereferenced.
    for (const PhotoPtr &photo : m_unmanagedPhotos) {
        if (photo)
            entries.append({photo->id(), photo->status(), photo->type()});
    }
    return entries;
}

QList<PhotoPtr> Library::randomPhotos(int count, const QStringList &excluding) const
{
    QList<PhotoPtr> eligible;
    RealmManager *realm = this->realm();
    // An invalidated stored library falls through both branches, so it answers an empty list.
    if (realm && !isInvalidated()) {
        // The filter runs in the query, so excluded and "random" photos are never bound to
        // objects.
        const Predicate where = Predicate::notEqual(QStringLiteral("type"), toText(PhotoType::Random))
            && !Predicate::in(QStringLiteral("id"), excluding);
        eligible = realm->bindAll<Photo>(realm->listRows(row(), where));
    } else if (!realm) {
        for (const PhotoPtr &p : m_unmanagedPhotos) {
            if (p->photoType() != PhotoType::Random && !excluding.contains(p->id()))
                eligible << p;
        }
    }
    // Fisher–Yates: every order equally likely.
    QRandomGenerator *random = QRandomGenerator::global();
    // Step i swaps item i with one chosen from i to the end. With 3 items, step 0 picks among 3
    // and step 1 among 2: 6 orders, each equally likely.
    for (qsizetype i = 0; i + 1 < eligible.size(); ++i)
        eligible.swapItemsAt(i, i + qsizetype(random->bounded(quint32(eligible.size() - i))));
    // A negative count gives an empty list; a count above the number eligible gives all of them.
    return eligible.mid(0, qMax(0, count));
}

bool Library::addPhoto(const PhotoPtr &photo)
{
    if (!photo)
        return false;
    bool ok = true;
    RealmManager *shared = RealmManager::shared();
    // The photo is stored first so that it has a row the list can point at; ok remembers whether
    // that write committed.
    if (!photo->isManaged())
        ok = shared->write([&] { shared->add(photo); });
    if (photo->id().isEmpty())
        return false;
    // An id already listed adds no second entry and leaves the count unchanged.
    if (isListed(photo->id()))
        return ok;

    RealmManager *realm = this->realm();
    if (realm && !photo->isManaged())
        return false; // it could not be stored, so it cannot join a stored list
    // For an unsaved library the photo still goes to the shared database above, but the entry and
    // count change only in memory.
    if (!realm) {
        m_unmanagedPhotos << photo;
        setPhotosCount(photosCount() + 1);
        return ok;
    }
    return realm->write([&] {
        // The count rises only when the append succeeded, keeping photosCount equal to the number
        // of entries.
        if (realm->appendToList(row(), photo->row()))
            setPhotosCount(photosCount() + 1);
    }) && ok;
}

bool Library::addPhotos(const QList<PhotoPtr> &photos)
{
    bool ok = true;
    for (const PhotoPtr &photo : photos)
        ok = addPhoto(photo) && ok;
    return ok;
}

bool Library::isListed(const QString &id) const
{
    RealmManager *realm = this->realm();
    if (!realm) {
        return std::any_of(m_unmanagedPhotos.cbegin(), m_unmanagedPhotos.cend(),
                           [&](const PhotoPtr &p) { return p->id() == id; });
    }
    return !isInvalidated() && realm->listHolds(row(), id);
}

// Gives the index of every entry whose id matches, duplicates included: entries [a, b, a] with {a}
// give [0, 2]. Entries with a null id are skipped.
QList<int> Library::positionsOf(const std::function<bool(const QString &)> &matches) const
{
    QList<int> positions;
    const QList<PhotoPtr> list = photos();
    for (int i = 0; i < list.size(); ++i) {
        const QString id = list.at(i)->id();
        if (!id.isNull() && matches(id))
            positions << i;
    }
    return positions;
}

bool Library::removePhoto(const QString &id)
{
    return removePhotos({id});
}

// The entries, the count and the records go in one write: observers never see a list without
// the entry while its record is still stored, and a write that fails leaves all three as they were.
bool Library::removePhotos(const QStringList &ids)
{
    const QList<int> positions = positionsOf([&](const QString &entry) { return ids.contains(entry); });
    qCDebug(lcDb).noquote() << QStringLiteral("indexes ") + listText(positions);
    const QList<PhotoPtr> stored = Photo::photosWithIds(ids);
    RealmManager *realm = this->realm();
    if (!realm) {
        RealmManager *shared = RealmManager::shared();
        // A failed delete of the records returns false before the in-memory list is touched.
        if (!stored.isEmpty() && !shared->write([&] { shared->remove(stored); }))
            return false;
        // Indexes are removed from the back so earlier ones stay valid: [0, 2] removes 2, then 0.
        for (auto it = positions.crbegin(); it != positions.crend(); ++it)
            m_unmanagedPhotos.removeAt(*it);
        setPhotosCount(photosCount() - positions.size());
        return true;
    }
    // Nothing listed and nothing stored needs no write, and that counts as success.
    if (positions.isEmpty() && stored.isEmpty())
        return true;
    return realm->write([&] {
        if (!positions.isEmpty() && realm->removeFromList(row(), positions))
            setPhotosCount(photosCount() - positions.size());
        realm->remove(stored);
    });
}

LibraryPtr Library::detachedCopy() const
{
    auto copy = std::make_shared<Library>();
    copyPresentFieldsTo(*copy);
    // photos() gives live records for a stored library; each becomes detached, so the copy's list
    // no longer follows the database.
    for (const PhotoPtr &photo : photos())
        copy->m_unmanagedPhotos << photo->detachedCopy();
    return copy;
}
