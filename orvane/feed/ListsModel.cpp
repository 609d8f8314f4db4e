/*
 * Mirrors ListsManager's lists as a list model, one row per distinct id, and tracks which row is
 * current. sync reconciles rows in place with remove, insert and move notifications instead of a
 * reset, so the views' items for unchanged lists persist. Afterwards it recomputes the current
 * row. currentChanged refreshes IsCurrentRole on the old and new current rows.
 */
#include "ListsModel.h"

#include "ListsManager.h"

#include <QSet>

ListsModel::ListsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_manager(ListsManager::shared())
{
    connect(m_manager, &ListsManager::listsChanged, this, &ListsModel::sync);
    connect(m_manager, &ListsManager::currentListIdChanged, this, &ListsModel::currentChanged);
    // sync fills the rows first, so currentChanged can find the current id among them.
    sync();
    currentChanged();
}

QStringList ListsModel::ids() const
{
    QStringList out;
    for (const ListPtr &l : m_rows)
        out << l->id();
    return out;
}

ListsModel::PageKind ListsModel::pageKind(const QString &type)
{
    if (type == u"photos")
        return PhotosPage;
    if (type == u"web" || type == u"webapp")
        return WebPage;
    // Any type other than photos, web or webapp has no page.
    return NoPage;
}

qsizetype ListsModel::rowOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->id() == id)
            return i;
    }
    return -1;
}

void ListsModel::sync()
{
    QList<ListPtr> wanted;
    QSet<QString> seen;
    if (m_manager) {
        for (const ListPtr &l : m_manager->lists()) {
            // Duplicate ids keep their first occurrence; later entries are dropped.
            if (!seen.contains(l->id())) {
                seen.insert(l->id());
                wanted << l;
            }
        }
    }
    const qsizetype before = m_rows.size();
    // Removal walks backwards so indexes still to be visited stay valid after each removeAt.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!seen.contains(m_rows.at(i)->id())) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Rows before `i` are in their final order; each wanted list is moved up or inserted at `i`.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const ListPtr &next = wanted.at(i);
        // Rows before i already hold earlier wanted ids, so a found row is always at i or later
        // and the move only goes upward.
        const qsizetype at = rowOf(next->id());
        if (at < 0) {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, next);
            endInsertRows();
            continue;
        }
        if (at != i) {
            // For a one-row move upward the destination is the target index itself, e.g. row 3 to
            // row 1 passes 1.
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_rows.move(at, i);
            endMoveRows();
        }
        const ListPtr old = m_rows.at(i);
        // The row takes the manager's new object even when nothing visible changed. Only name,
        // type and link are compared, and PageKindRole is included because it derives from type.
        m_rows[i] = next;
        if (old->name() != next->name() || old->type() != next->type() || old->link() != next->link())
            emit dataChanged(index(int(i)), index(int(i)), {NameRole, TypeRole, LinkRole, PageKindRole});
    }
    // Count is compared end to end: 3 rows with one removed and two inserted give 4 and a single
    // countChanged.
    if (m_rows.size() != before)
        emit countChanged();
    updateCurrentRow();
}

void ListsModel::updateCurrentRow()
{
    // The result is -1 when the current id is not among the rows, e.g. before lists load.
    const int row = int(rowOf(m_currentListId));
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged();
}

void ListsModel::currentChanged()
{
    const QString current = m_manager ? m_manager->currentListId() : QString();
    if (current == m_currentListId)
        return;
    const qsizetype was = rowOf(m_currentListId);
    m_currentListId = current;
    const qsizetype now = rowOf(current);
    // Both the previous and the new current rows are refreshed; -1 means the row is not in the
    // model and is skipped.
    for (qsizetype row : {was, now}) {
        if (row >= 0)
            emit dataChanged(index(int(row)), index(int(row)), {IsCurrentRole});
    }
    updateCurrentRow();
}

int ListsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ListsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LIST &l = *m_rows.at(index.row());
    switch (role) {
    case ListIdRole:
        return l.id();
    case NameRole:
        return l.name();
    case TypeRole:
        return l.type();
    case LinkRole:
        return l.link();
    case IsCurrentRole:
        // Computed on each call from m_currentListId, which is why currentChanged must emit
        // dataChanged for it.
        return l.id() == m_currentListId;
    case PageKindRole:
        return pageKind(l.type());
    default:
        return {};
    }
}

QHash<int, QByteArray> ListsModel::roleNames() const
{
    return {{ListIdRole, "listId"}, {NameRole, "name"},           {TypeRole, "type"},
            {LinkRole, "link"},     {IsCurrentRole, "isCurrent"}, {PageKindRole, "pageKind"}};
}
