#pragma once

#include "Photo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The rows of the picture library page: the default library's photos, each id once, only the
// "active" ones that are not of the auto-changing set, the photo added last first. Follows the
// database live: after every commit that touches a library or a photo the rows are derived again
// and the differences are applied as row insertions, moves and removals. GUI thread only.
class PicturesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PhotoIdRole = Qt::UserRole + 1 };

    explicit PicturesModel(QObject *parent = nullptr);

    // The rows for a library's photos given in list order.
    static QList<PhotoPtr> rowsOf(const QList<PhotoPtr> &libraryPhotos);

    int count() const { return int(m_rows.size()); }
    QStringList ids() const;
    PhotoPtr photoAt(int row) const { return m_rows.value(row); }
    // The record of a row, by id; null when no row shows it.
    PhotoPtr photoWithId(const QString &id) const { return m_byId.value(id); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void reload();
    void applyRows(const QList<PhotoPtr> &next);
    void indexRows();

    QList<PhotoPtr> m_rows;
    QHash<QString, PhotoPtr> m_byId;
};
