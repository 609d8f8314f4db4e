/*
 * Shows the updater's widget dialogs: an information or warning message box, and a download
 * progress dialog. At most one of each is held; a new one deletes the one before it. Both delete
 * themselves when closed. Texts come from ShellText by key, and the caller's callbacks are called
 * from the dialogs' signals.
 */
#include "WidgetUpdateDialogs.h"

#include "ShellText.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace {
QString text(const char *key)
{
    return ShellText::text(QString::fromLatin1(key));
}
} // namespace

WidgetUpdateDialogs::~WidgetUpdateDialogs()
{
    // Deletes whichever message and progress dialogs it still holds when it goes.
    delete m_message;
    delete m_progress;
}

QMessageBox *WidgetUpdateDialogs::message(const QString &title, const QString &body)
{
    delete m_message; // one update message at a time
    auto *box = new QMessageBox(QMessageBox::Information, title, body);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_message = box;
    return box;
}

void WidgetUpdateDialogs::showUpToDate(const QString &currentVersion)
{
    QMessageBox *box = message(text("ui.update_up_to_date_title"), text("ui.update_up_to_date_message").arg(currentVersion));
    box->setStandardButtons(QMessageBox::Ok);
    box->show();
}

void WidgetUpdateDialogs::askToInstall(const AppcastItem &item, const QString &currentVersion, bool installsInPlace,
                                       std::function<void(bool install)> answer)
{
    // %1 takes the offered version and %2 the running one.
    const QString body = text(installsInPlace ? "ui.update_available_message" : "ui.update_available_download_message")
                             .arg(item.version, currentVersion);
    QMessageBox *box = message(text("ui.update_available_title"), body);
    QPushButton *yes = box->addButton(text(installsInPlace ? "ui.update_install_and_relaunch" : "ui.update_download"),
                                      QMessageBox::AcceptRole);
    box->addButton(text("ui.update_later"), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    // finished() also comes when the window is closed, which counts as "later"; the answer once.
    QObject::connect(box, &QMessageBox::finished, box, [box, yes, answer = std::move(answer)]() mutable {
        if (!answer)
            return;
        // Moved out and cleared before the call, so a second finished finds it empty and `answer`
        // runs at most once.
        auto once = std::move(answer);
        answer = nullptr;
        once(box->clickedButton() == yes);
    });
    box->show();
}

void WidgetUpdateDialogs::beginProgress(std::function<void()> cancel)
{
    delete m_progress;
    // The range is percent, 0 to 100.
    auto *dialog = new QProgressDialog(text("ui.update_downloading"), text("ui.update_cancel"), 0, 100);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shown at once; with auto close and reset off, reaching 100 neither hides nor resets it, so
    // only endProgress() closes it.
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    m_progress = dialog;
    dialog->show();
}

void WidgetUpdateDialogs::updateProgress(qint64 received, qint64 total)
{
    // A total of zero or less (unknown) leaves the bar as it is; e.g. 512 of 2048 bytes shows 25.
    if (m_progress && total > 0)
        m_progress->setValue(int(received * 100 / total));
}

void WidgetUpdateDialogs::endProgress()
{
    if (m_progress) {
        // QProgressDialog emits canceled when it closes, so its signals are cut first and `cancel`
        // is not called after a finished download.
        m_progress->disconnect();
        m_progress->close();
    }
}

void WidgetUpdateDialogs::showError(Error error)
{
    // The initial key is kept for any value the switch does not name.
    const char *key = "ui.update_error_check";
    switch (error) {
    case Error::CheckFailed:
        key = "ui.update_error_check";
        break;
    case Error::FeedRefused:
        key = "ui.update_error_feed_refused";
        break;
    case Error::FeedInvalid:
        key = "ui.update_error_feed_invalid";
        break;
    case Error::DownloadFailed:
        key = "ui.update_error_download";
        break;
    case Error::VerificationFailed:
        key = "ui.update_error_verify";
        break;
    case Error::InstallFailed:
        key = "ui.update_error_install";
        break;
    }
    QMessageBox *box = message(text("ui.update_error_title"), text(key));
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    box->show();
}
