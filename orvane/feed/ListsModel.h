#pragma once

#include "LIST.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ListsManager;

// The lists of a ListsManager as rows kept by list id: a new answer with the same ids moves,
// updates, inserts and removes rows instead of resetting, so that the views built per row (the
// home page's list pages, the header's tabs) live on with their state. A list id that comes twice
// keeps its first place. GUI thread only.
class ListsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The row of the current list, -1 when no row is current.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)

public:
    enum Role { ListIdRole = Qt::UserRole + 1, NameRole, TypeRole, LinkRole, IsCurrentRole, PageKindRole };
    // What a list's page shows, from its type.
    enum PageKind { NoPage, PhotosPage, WebPage };
    Q_ENUM(PageKind)

    // Follows ListsManager::shared().
    explicit ListsModel(QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    int currentRow() const { return m_currentRow; }
    QStringList ids() const;

    static PageKind pageKind(const QString &type);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void currentRowChanged();

private:
    void sync();
    void currentChanged();
    qsizetype rowOf(const QString &id) const;
    void updateCurrentRow();

    QPointer<ListsManager> m_manager;
    QList<ListPtr> m_rows;
    QString m_currentListId;
    int m_currentRow = -1;
};
