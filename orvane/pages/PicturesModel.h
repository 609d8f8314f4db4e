#pragma once

#include "LibraryPhotoList.h"
#include "Photo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The rows of the picture library page: the default library's photos, each id once, only the
// "active" ones that are not of the auto-changing set, the photo added last first. Follows the
// database live: after a commit that touched a library or a photo the rows are derived again from
// the list's ids, statuses and types alone, and the differences are applied as row insertions,
// moves and removals. A row's whole record is read when it is first asked for. GUI thread only.
class PicturesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PhotoIdRole = Qt::UserRole + 1 };

    explicit PicturesModel(QObject *parent = nullptr);

    // The ids of the rows for a library's entries given in list order.
    static QStringList rowIdsOf(const QList<LibraryPhotoList::ListedPhoto> &listed);

    int count() const { return int(m_ids.size()); }
    QStringList ids() const { return m_ids; }
    PhotoPtr photoAt(int row) const { return photoWithId(m_ids.value(row)); }
    // The record of a row, by id; null when no row shows it.
    PhotoPtr photoWithId(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    bool concernsRows(const QStringList &photoIds) const;
    void reload();
    void applyRows(const QStringList &next);
    void removeRow(int row);

    QStringList m_ids; // row by row
    // Every row's id, with its record once asked for.
    mutable QHash<QString, PhotoPtr> m_byId;
    bool m_stale = false;
};
