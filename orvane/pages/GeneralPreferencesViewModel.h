#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The general options' reactions, shared by the settings page and the launch window's row. Each
// runs when the user switches its control, never on a mere change of the setting, so that the
// launch window's hidden copy of a row does not run it a second time.
class GeneralPreferencesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool isWillInstallUpdateOnQuit READ isWillInstallUpdateOnQuit NOTIFY updateStateChanged)
    // The update button's title key.
    Q_PROPERTY(QString updateButtonKey READ updateButtonKey NOTIFY updateStateChanged)

public:
    static constexpr qint64 dockFollowUpDelayMs = 100;

    explicit GeneralPreferencesViewModel(QObject *parent = nullptr);

    // The login item's actual state.
    bool launchAtLogin() const;
    bool isWillInstallUpdateOnQuit() const;
    QString updateButtonKey() const;

    // Stores the Dock-icon (taskbar entry) setting; 0.1 s later brings the application to the
    // front (on) or asks for the popover again (off: "PopoverShouldShow").
    Q_INVOKABLE void switchShowIconInDock(bool on);
    // Registers or removes the login item, then copies its state into the setting.
    Q_INVOKABLE void switchLaunchAtLogin(bool on);
    Q_INVOKABLE void checkForUpdates();

    static void applyShowIconInDock(bool on);

signals:
    void launchAtLoginChanged();
    void updateStateChanged();
};
