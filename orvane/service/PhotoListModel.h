#pragma once

#include "Photo.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The photos of one feed as rows for the views. Appending a page inserts rows; replacing the
// photos (a new first page) resets the model.
class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A feed's photos come from its PhotosManager")

public:
    enum Role {
        // Role names are the field names, except "photoId", "photoColor", "photoWidth" and
        // "photoHeight": a delegate cannot have a property "id", and an Item already has "color",
        // "width" and "height".
        PhotoIdRole = Qt::UserRole + 1,
        TypeRole,
        CreatorRole,
        BlurHashRole,
        ColorRole,
        WidthRole,
        HeightRole,
        LinkRole,
        LinkableRole,
        HeadingRole,
        ThumbUrlRole,
        WpUrlRole,
    };

    explicit PhotoListModel(QObject *parent = nullptr);

    const QList<PhotoPtr> &photos() const { return m_photos; }
    void replace(const QList<PhotoPtr> &photos);
    void append(const QList<PhotoPtr> &photos);
    // The first photo with this id, or null; a lookup, not a scan, so a card finds its photo as
    // fast in a long feed as in a short one.
    PhotoPtr photoWithId(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void indexIds(qsizetype from);

    QList<PhotoPtr> m_photos;
    QHash<QString, qsizetype> m_rowOfId; // the first row of each id
};
