#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The settings header: the version, the update state beside it, and the tap that closes the popover
// and checks for updates. The state shows only while an update is available: "will install on
// quit" (underlined) while one waits for quitting, else "checking" while a check runs, else "new
// version" (underlined).
class PreferencesHeaderViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(UpdateState updateState READ updateState NOTIFY updateStateChanged)
    Q_PROPERTY(QString updateStateKey READ updateStateKey NOTIFY updateStateChanged)
    Q_PROPERTY(bool isUpdateStateUnderlined READ isUpdateStateUnderlined NOTIFY updateStateChanged)

public:
    enum class UpdateState { None, WillInstallUpdateOnQuit, CheckingUpdate, NewVersion };
    Q_ENUM(UpdateState)

    explicit PreferencesHeaderViewModel(QObject *parent = nullptr);

    QString version() const;
    UpdateState updateState() const;
    QString updateStateKey() const { return keyOf(updateState()); }
    bool isUpdateStateUnderlined() const { return isUnderlined(updateState()); }

    // Closes the popover and checks for updates, unless a check runs and no update waits to be
    // installed; logs "check_for_updates" in every case.
    Q_INVOKABLE void checkForUpdatesTapped();

    static UpdateState stateFor(bool isUpdateAvailable, bool isWillInstallUpdateOnQuit, bool isInProgress);
    static QString keyOf(UpdateState state);
    static bool isUnderlined(UpdateState state);

signals:
    void updateStateChanged();
};
