/*
 * Builds a critical message box, titled with the program's name, whose headline and advice are
 * looked up in the current language. The caller's message is put above the advice, and the box is
 * shown modally until dismissed.
 */
#include "DatabaseFailureDialog.h"

#include "Localize.h"
#include "Preferences.h"

#include <QMessageBox>

namespace DatabaseFailureDialog {

QString advice()
{
    return Localize::text(QStringLiteral("ui.database_failed_advice"), Preferences::shared()->currentLanguage());
}

void show(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvane"),
                    Localize::text(QStringLiteral("ui.database_failed"), Preferences::shared()->currentLanguage()),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("databaseFailureDialog"));
    box.setInformativeText(message + QStringLiteral("\n\n") + advice());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // the path can be copied
    box.exec();
}

} // namespace DatabaseFailureDialog
