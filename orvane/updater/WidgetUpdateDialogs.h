/*
 * Declares the widget form of UpdateDialogs. It keeps guarded pointers to its current message box
 * and progress dialog so that it can replace or close them.
 */
#pragma once

#include "UpdateDialogs.h"

#include <QPointer>

class QMessageBox;
class QProgressDialog;

// The update dialogs as small window-modal-free message boxes and a progress dialog.
class WidgetUpdateDialogs final : public UpdateDialogs
{
public:
    ~WidgetUpdateDialogs() override;

    void showUpToDate(const QString &currentVersion) override;
    void askToInstall(const AppcastItem &item, const QString &currentVersion, bool installsInPlace,
                      std::function<void(bool install)> answer) override;
    void beginProgress(std::function<void()> cancel) override;
    void updateProgress(qint64 received, qint64 total) override;
    void endProgress() override;
    void showError(Error error) override;

private:
    QMessageBox *message(const QString &title, const QString &text);

    // Null once the box has closed and deleted itself.
    QPointer<QMessageBox> m_message;
    QPointer<QProgressDialog> m_progress;
};
