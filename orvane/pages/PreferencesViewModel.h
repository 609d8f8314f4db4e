#pragma once

#include "RoutedPageState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The settings page: how far it is scrolled (and how its sections are folded, which the sections
// keep there) lasts as long as its route stays open; the bottom bar quits or opens the about-us
// page of the product site.
class PreferencesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RoutedPageState *pageState READ pageState CONSTANT)

public:
    explicit PreferencesViewModel(QObject *parent = nullptr);

    RoutedPageState *pageState() const { return m_pageState; }

    // Logs "quit_app", then ends the application.
    Q_INVOKABLE void quit();
    // Opens the site's "/go/aboutus" in the browser, then logs "open_about_us".
    Q_INVOKABLE void openAboutUs();

private:
    RoutedPageState *m_pageState;
};
