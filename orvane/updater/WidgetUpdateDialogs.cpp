/*
 * Shows the update controller's questions and reports as Qt widgets. At most one message box and
 * one progress dialog exist at a time, and each is a parentless window that deletes itself when
 * closed. Texts come from Localize in the language chosen in Preferences, looked up again on each
 * call. Answers and cancels go back through the callbacks the controller passes in. The progress
 * dialog gets percentages between beginProgress and endProgress.
 */
#include "WidgetUpdateDialogs.h"

#include "Localize.h"
#include "Preferences.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace {
// The dialogs speak the interface language the user chose.
QString language()
{
    return Preferences::shared()->currentLanguage();
}

// CheckFailed, and any value outside the listed cases, falls through to the general check-failed
// text after the switch.
QString errorText(UpdateDialogs::Error error)
{
    switch (error) {
    case UpdateDialogs::Error::CheckFailed:
        break;
    case UpdateDialogs::Error::FeedRefused:
        return Localize::text(QStringLiteral("ui.update_error_feed_refused"), language());
    case UpdateDialogs::Error::FeedInvalid:
        return Localize::text(QStringLiteral("ui.update_error_feed_invalid"), language());
    case UpdateDialogs::Error::DownloadFailed:
        return Localize::text(QStringLiteral("ui.update_error_download"), language());
    case UpdateDialogs::Error::VerificationFailed:
        return Localize::text(QStringLiteral("ui.update_error_verify"), language());
    case UpdateDialogs::Error::InstallFailed:
        return Localize::text(QStringLiteral("ui.update_error_install"), language());
    case UpdateDialogs::Error::NotUpdatable:
        return Localize::text(QStringLiteral("ui.update_error_not_updatable"), language());
    }
    return Localize::text(QStringLiteral("ui.update_error_check"), language());
}
} // namespace

WidgetUpdateDialogs::~WidgetUpdateDialogs()
{
    // The QPointers are null for a dialog that has already closed and deleted itself, so only
    // dialogs still open are deleted here.
    delete m_message;
    delete m_progress;
}

QMessageBox *WidgetUpdateDialogs::message(const QString &title, const QString &body)
{
    delete m_message; // one update message at a time
    // With no parent the box is its own window; WA_DeleteOnClose frees it once it is closed, and
    // that nulls m_message.
    auto *box = new QMessageBox(QMessageBox::Information, title, body);
    // The texts carry the feed's version and title: shown as they are, never as markup or links.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_message = box;
    return box;
}

void WidgetUpdateDialogs::showUpToDate(const QString &currentVersion)
{
    // The localized message takes the running version as %1.
    QMessageBox *box = message(Localize::text(QStringLiteral("ui.update_up_to_date_title"), language()), Localize::text(QStringLiteral("ui.update_up_to_date_message"), language()).arg(currentVersion));
    box->setStandardButtons(QMessageBox::Ok);
    box->show();
}

void WidgetUpdateDialogs::askToInstall(const AppcastItem &item, const QString &currentVersion, bool installsInPlace,
                                       std::function<void(bool install)> answer)
{
    // There are two sets of texts: an in-place install offers install and relaunch, any other only
    // a download. The message takes the feed's version as %1 and the running one as %2.
    const QString body = (installsInPlace ? Localize::text(QStringLiteral("ui.update_available_message"), language())
                                          : Localize::text(QStringLiteral("ui.update_available_download_message"), language()))
                             .arg(item.version, currentVersion);
    QMessageBox *box = message(Localize::text(QStringLiteral("ui.update_available_title"), language()), body);
    QPushButton *yes = box->addButton(installsInPlace ? Localize::text(QStringLiteral("ui.update_install_and_relaunch"), language())
                                                      : Localize::text(QStringLiteral("ui.update_download"), language()),
                                      QMessageBox::AcceptRole);
    box->addButton(Localize::text(QStringLiteral("ui.update_later"), language()), QMessageBox::RejectRole);
    // Enter picks the accepting button.
    box->setDefaultButton(yes);
    // finished() also comes when the window is closed, which counts as "later"; the answer once.
    QObject::connect(box, &QMessageBox::finished, box, [box, yes, answer = std::move(answer)]() mutable {
        if (!answer)
            return;
        // The callback is moved out and cleared before it runs, so a second finished() on the same
        // box finds it empty and returns.
        auto once = std::move(answer);
        answer = nullptr;
        once(box->clickedButton() == yes);
    });
    box->show();
}

void WidgetUpdateDialogs::beginProgress(std::function<void()> cancel)
{
    delete m_progress;
    // The scale runs from 0 to 100, the percentage updateProgress computes.
    auto *dialog = new QProgressDialog(Localize::text(QStringLiteral("ui.update_downloading"), language()), Localize::text(QStringLiteral("ui.update_cancel"), language()), 0, 100);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shown at once instead of after QProgressDialog's default delay.
    dialog->setMinimumDuration(0);
    // Reaching 100 neither hides nor resets the dialog; it stays until endProgress closes it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // The dialog is the connection's context, so the cancel callback goes away with it.
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    m_progress = dialog;
    dialog->show();
}

void WidgetUpdateDialogs::updateProgress(qint64 received, qint64 total)
{
    // A total of zero or less is an unknown size and leaves the bar as it is. Otherwise the
    // percentage is integer-divided; for example, 512 of 2048 bytes gives 25.
    if (m_progress && total > 0)
        m_progress->setValue(int(received * 100 / total));
}

void WidgetUpdateDialogs::endProgress()
{
    if (m_progress) {
        // QProgressDialog emits canceled() when it is closed, so its connections are dropped
        // first. Without that, ending the progress normally would also run the cancel callback.
        m_progress->disconnect();
        m_progress->close();
    }
}

void WidgetUpdateDialogs::showError(Error error)
{
    // Follows the same one-box rule as the other messages, with a warning icon.
    QMessageBox *box = message(Localize::text(QStringLiteral("ui.update_error_title"), language()), errorText(error));
    box->setIcon(QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    box->show();
}
