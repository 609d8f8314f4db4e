#include "PicturesModel.h"

#include "Library.h"
#include "ListsManager.h"
#include "RealmManager.h"

#include <QSet>

#include <algorithm>

PicturesModel::PicturesModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // One commit can tell of both photos and the library: the rows are derived once, after it.
    connect(RealmManager::shared(), &RealmManager::changed, this, [this](const QString &typeName, const QStringList &ids) {
        if (typeName == u"Library")
            m_stale = true;
        // A photo's status or type decides whether it has a row: photos shown or listed count.
        // (An import stores each photo before listing it; that first commit changes no row.)
        else if (typeName == u"Photo" && !m_stale)
            m_stale = concernsRows(ids);
    });
    connect(RealmManager::shared(), &RealmManager::committed, this, [this] {
        if (std::exchange(m_stale, false))
            reload();
    });
    reload();
}

QStringList PicturesModel::rowIdsOf(const QList<LibraryPhotoList::ListedPhoto> &listed)
{
    // The first entry of an id stands for it, kept or not.
    QList<LibraryPhotoList::ListedPhoto> entries;
    QSet<QString> seen;
    seen.reserve(listed.size());
    for (const LibraryPhotoList::ListedPhoto &photo : listed) {
        if (!seen.contains(photo.id)) {
            seen.insert(photo.id);
            entries << photo;
        }
    }
    const auto shown = ListsManager::storedPhotos(entries, [](const LibraryPhotoList::ListedPhoto &photo) {
        return photoStatusFromText(photo.status) == PhotoStatus::Active && photoTypeFromText(photo.type) != PhotoType::Random;
    });
    QStringList rows;
    rows.reserve(shown.size());
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        rows << it->id;
    return rows;
}

int PicturesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PicturesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == PhotoIdRole || role == Qt::DisplayRole)
        return m_ids.at(index.row());
    return {};
}

QHash<int, QByteArray> PicturesModel::roleNames() const
{
    return {{PhotoIdRole, QByteArrayLiteral("photoId")}};
}

bool PicturesModel::concernsRows(const QStringList &photoIds) const
{
    const LibraryPtr library = Library::defaultLibrary();
    return std::any_of(photoIds.cbegin(), photoIds.cend(),
                       [&](const QString &id) { return m_byId.contains(id) || library->isListed(id); });
}

void PicturesModel::reload()
{
    applyRows(rowIdsOf(Library::defaultLibrary()->listedPhotos()));
}

void PicturesModel::applyRows(const QStringList &next)
{
    if (next == m_ids)
        return;
    const int before = count();
    // Pictures stored since (an import, or the first load): new rows on top of the same rows.
    const qsizetype added = next.size() - m_ids.size();
    if (added > 0 && std::equal(m_ids.cbegin(), m_ids.cend(), next.cbegin() + added)) {
        beginInsertRows({}, 0, int(added - 1));
        for (qsizetype i = 0; i < added; ++i)
            m_byId.insert(next.at(i), {});
        m_ids = next;
        endInsertRows();
    } else {
        const QSet<QString> wanted(next.cbegin(), next.cend());
        for (int i = count() - 1; i >= 0; --i) {
            if (!wanted.contains(m_ids.at(i)))
                removeRow(i);
        }
        // Every row left is wanted: walk the new order, moving rows that are further down and
        // inserting the new ones.
        for (int i = 0; i < next.size(); ++i) {
            const QString &id = next.at(i);
            if (i < count() && m_ids.at(i) == id)
                continue;
            const qsizetype from = m_ids.indexOf(id, i + 1);
            if (from < 0) {
                beginInsertRows({}, i, i);
                m_ids.insert(i, id);
                m_byId.insert(id, {});
                endInsertRows();
                continue;
            }
            beginMoveRows({}, int(from), int(from), {}, i);
            m_ids.move(from, i);
            endMoveRows();
        }
    }
    if (count() != before)
        emit countChanged();
}

void PicturesModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    m_byId.remove(m_ids.at(row));
    m_ids.removeAt(row);
    endRemoveRows();
}

PhotoPtr PicturesModel::photoWithId(const QString &id) const
{
    const auto found = m_byId.find(id);
    if (found == m_byId.end())
        return {};
    // A record deleted and stored again under its id within one commit kept its row.
    if (!*found || (*found)->isInvalidated())
        *found = RealmManager::shared()->object<Photo>(id);
    return *found;
}
