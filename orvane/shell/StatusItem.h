#pragma once

#include <QObject>
#include <QRect>

class QMenu;
class QSystemTrayIcon;

// The tray icon: the monochrome "statusBarIcon", a left click (or a double click) reported as
// leftClicked, a right click as rightClicked; the tray shows the status menu itself on a right
// click.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    explicit StatusItem(QMenu *menu, QObject *parent = nullptr);
    ~StatusItem() override;

    // The icon's place on screen; invalid while no tray shows it, and always with a
    // StatusNotifierItem host, which does not tell.
    QRect geometry() const;
    // Whether a tray host exists to show the icon.
    static bool isTrayAvailable();
    // Whether the tray speaks the StatusNotifierItem protocol (D-Bus): no icon geometry, and menus
    // carry only plain rows.
    static bool isStatusNotifierHost();

    QSystemTrayIcon *trayIcon() const { return m_tray; }

signals:
    void leftClicked();
    void rightClicked();

private:
    QSystemTrayIcon *m_tray;
};
