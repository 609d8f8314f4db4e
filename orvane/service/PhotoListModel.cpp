/*
 * Presents a list of shared photos as rows of a list model, alongside an id-to-row hash that is
 * kept in step with the list so that photoWithId is a hash lookup. replace resets the whole model
 * and rebuilds the hash. append inserts rows and indexes only the new ones. data maps each role to
 * one Photo accessor and turns absent optional numbers and flags into invalid QVariants.
 */
#include "PhotoListModel.h"

namespace {
template <typename T>
QVariant optionalValue(const std::optional<T> &v)
{
    // An absent value gives an invalid QVariant rather than 0 or false.
    return v ? QVariant::fromValue(*v) : QVariant();
}
} // namespace

PhotoListModel::PhotoListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PhotoListModel::replace(const QList<PhotoPtr> &photos)
{
    beginResetModel();
    m_photos = photos;
    // The hash is cleared before reindexing from row 0, so no id of a dropped photo can point past
    // the new list.
    m_rowOfId.clear();
    indexIds(0);
    endResetModel();
}

void PhotoListModel::append(const QList<PhotoPtr> &photos)
{
    // Returning early matters here: with an empty list, beginInsertRows would get last = first -
    // 1, which is not a valid range.
    if (photos.isEmpty())
        return;
    const int first = int(m_photos.size());
    // Example: with 20 rows, appending 10 photos inserts rows 20 to 29.
    beginInsertRows({}, first, first + int(photos.size()) - 1);
    m_photos.append(photos);
    // The new ids are indexed before endInsertRows, so views reacting to the insert already find
    // them through photoWithId.
    indexIds(first);
    endInsertRows();
}

void PhotoListModel::indexIds(qsizetype from)
{
    for (qsizetype row = from; row < m_photos.size(); ++row) {
        const QString id = m_photos.at(row)->id();
        // The contains check keeps the earliest row for a repeated id, because insert would
        // overwrite it with a later one.
        if (!m_rowOfId.contains(id))
            m_rowOfId.insert(id, row);
    }
}

PhotoPtr PhotoListModel::photoWithId(const QString &id) const
{
    const auto found = m_rowOfId.constFind(id);
    // Every stored row is in range, since the hash is rebuilt on replace and the list only grows
    // on append.
    return found == m_rowOfId.cend() ? PhotoPtr() : m_photos.at(*found);
}

int PhotoListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_photos.size());
}

QVariant PhotoListModel::data(const QModelIndex &index, int role) const
{
    // This rejects invalid, out-of-range or child indexes before at() is dereferenced.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Photo &p = *m_photos.at(index.row());
    switch (role) {
    case PhotoIdRole:
        return p.id();
    case TypeRole:
        return p.type();
    case CreatorRole:
        return p.creator();
    case BlurHashRole:
        return p.blurHash();
    case ColorRole:
        return p.color();
    case WidthRole:
        return optionalValue(p.width());
    case HeightRole:
        return optionalValue(p.height());
    case LinkRole:
        return p.link();
    case LinkableRole:
        return optionalValue(p.linkable());
    case HeadingRole:
        return p.heading();
    case ThumbUrlRole:
        return p.thumbUrl();
    case WpUrlRole:
        return p.wpUrl();
    default:
        return {};
    }
}

QHash<int, QByteArray> PhotoListModel::roleNames() const
{
    return {
        {PhotoIdRole, "photoId"}, {TypeRole, "type"},         {CreatorRole, "creator"},
        {BlurHashRole, "blurHash"}, {ColorRole, "photoColor"},     {WidthRole, "photoWidth"},
        {HeightRole, "photoHeight"},   {LinkRole, "link"},         {LinkableRole, "linkable"},
        {HeadingRole, "heading"}, {ThumbUrlRole, "thumbUrl"}, {WpUrlRole, "wpUrl"},
    };
}
