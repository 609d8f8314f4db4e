#include "PicturesModel.h"

#include "Library.h"
#include "Photo.h"
#include "RealmManager.h"

#include <QSet>

#include <algorithm>

PicturesModel::PicturesModel(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(RealmManager::shared(), &RealmManager::changed, this, [this](const QString &typeName) {
        // A photo's status or type decides whether it has a row, so its changes count too.
        if (typeName == u"Library" || typeName == u"Photo")
            reload();
    });
    m_rows = rowsOf(Library::defaultLibrary()->photos());
    indexRows();
}

void PicturesModel::indexRows()
{
    m_byId.clear();
    m_byId.reserve(m_rows.size());
    for (const PhotoPtr &photo : m_rows)
        m_byId.insert(photo->id(), photo);
}

QList<PhotoPtr> PicturesModel::rowsOf(const QList<PhotoPtr> &libraryPhotos)
{
    QList<PhotoPtr> rows;
    QSet<QString> seen;
    for (const PhotoPtr &photo : libraryPhotos) {
        if (!photo || seen.contains(photo->id()))
            continue;
        seen.insert(photo->id()); // the first entry of an id stands for it, kept or not
        if (photo->photoStatus() == PhotoStatus::Active && photo->photoType() != PhotoType::Random)
            rows << photo;
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

QStringList PicturesModel::ids() const
{
    QStringList out;
    for (const PhotoPtr &photo : m_rows)
        out << photo->id();
    return out;
}

int PicturesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PicturesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == PhotoIdRole || role == Qt::DisplayRole)
        return m_rows.at(index.row())->id();
    return {};
}

QHash<int, QByteArray> PicturesModel::roleNames() const
{
    return {{PhotoIdRole, QByteArrayLiteral("photoId")}};
}

void PicturesModel::reload()
{
    applyRows(rowsOf(Library::defaultLibrary()->photos()));
}

void PicturesModel::applyRows(const QList<PhotoPtr> &next)
{
    const int before = count();
    QSet<QString> wanted;
    for (const PhotoPtr &photo : next)
        wanted.insert(photo->id());
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_rows.at(i)->id()))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Every row left is wanted: walk the new order, moving rows that are further down and
    // inserting the new ones.
    for (int i = 0; i < next.size(); ++i) {
        const QString id = next.at(i)->id();
        if (i < m_rows.size() && m_rows.at(i)->id() == id) {
            m_rows[i] = next.at(i);
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j)->id() == id) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, next.at(i));
            endInsertRows();
        }
    }
    indexRows();
    if (count() != before)
        emit countChanged();
}
