#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The settings page's bottom bar: quitting and the about-us page of the product site.
class PreferencesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PreferencesViewModel(QObject *parent = nullptr);

    // Logs "quit_app", then ends the application.
    Q_INVOKABLE void quit();
    // Opens the site's "/go/aboutus" in the browser, then logs "open_about_us".
    Q_INVOKABLE void openAboutUs();
};
