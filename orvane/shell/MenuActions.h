#pragma once

#include <QObject>
#include <QUrl>

class ShellServices;

// What the rows of the status menu do: opening the popover, links to the product site, the share
// link copied to the clipboard, the update check, hiding the taskbar entry, quitting.
class MenuActions : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 popoverShouldShowDelayMs = 100;

    explicit MenuActions(ShellServices *services, QObject *parent = nullptr);

    // Asks for the popover (popoverRequested): the row that hosts which open the menu on a
    // left click offer in its place.
    void openPopover();
    void openHome();
    void writeReview();
    void copyShareAppLink();
    void contactUs();
    void aboutUs();
    void checkForUpdates();
    void hideDockIcon();
    void quit();

    // "/go/shareapp?from=" and the device identifier, on the product site.
    static QUrl shareAppLink();
    // Opens a web address in the browser, then logs `event`; other addresses are refused (false)
    // and log nothing.
    static bool openLink(const QUrl &url, const QString &event);

signals:
    void popoverRequested();

private:
    ShellServices *m_services;
};
