#pragma once

#include "RecordObject.h"

#include <QUrl>

class LIST;
class RealmManager;
using ListPtr = std::shared_ptr<LIST>;

// One list of the service, one popover tab each: a photo feed ("photos") or a web page ("web",
// "webapp"). Shown in ascending `position`.
class LIST : public RecordObject
{
public:
    enum Field { IdField, NameField, TypeField, LinkField, PositionField };

    static const RecordSchema &schema();

    LIST(); // empty texts, no link, position 0
    LIST(const QString &id, const QString &name, const QString &type, const QString &link, qint64 position);
    static ListPtr make(const QString &id, const QString &name, const QString &type, const QString &link,
                        qint64 position);

    // Deletes every stored list of `realm`; inside the caller's write transaction.
    static bool deleteAll(RealmManager *realm);

    QString id() const { return text(IdField); }
    void setId(const QString &v) { setField(IdField, v); }
    QString name() const { return text(NameField); }
    void setName(const QString &v) { setField(NameField, v); }
    QString type() const { return text(TypeField); }
    void setType(const QString &v) { setField(TypeField, v); }
    QString link() const { return text(LinkField); }
    void setLink(const QString &v) { setField(LinkField, v); }
    qint64 position() const { return integer(PositionField); }
    void setPosition(qint64 v) { setField(PositionField, v); }

    // The address in `link`; absent without link, when it does not parse, or once deleted.
    QUrl url() const;

    ListPtr detachedCopy() const;

private:
    explicit LIST(std::shared_ptr<RecordRow> row);
    friend class RealmManager;
};
