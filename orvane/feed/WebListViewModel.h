#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The page of a web list ("web" or "webapp"): its web page is made the first time the list is
// current while the page is on screen, stays loaded while another list is current, and is
// dropped when the page leaves the screen (the popover closed), to load again next time.
class WebListViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The list shown.
    Q_PROPERTY(QString listId READ listId WRITE setListId NOTIFY listChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY listChanged)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY listChanged)
    Q_PROPERTY(QString currentListId READ currentListId WRITE setCurrentListId NOTIFY currentListIdChanged)
    // The page is on screen.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // The page address (http or https only); empty while no web page exists.
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool hasUrl READ hasUrl NOTIFY urlChanged)

public:
    explicit WebListViewModel(QObject *parent = nullptr);

    QString listId() const { return m_listId; }
    void setListId(const QString &id);
    QString type() const { return m_type; }
    void setType(const QString &type);
    QString link() const { return m_link; }
    void setLink(const QString &link);
    QString currentListId() const { return m_currentListId; }
    void setCurrentListId(const QString &id);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    QUrl url() const { return m_url; }
    bool hasUrl() const { return !m_url.isEmpty(); }

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void listChanged();
    void currentListIdChanged();
    void shownChanged();
    void urlChanged();

private:
    void loadIfCurrent();

    QString m_listId, m_type, m_link, m_currentListId;
    bool m_shown = false;
    bool m_complete = true; // made by QML: nothing loads before every property is set
    QUrl m_url;
};
