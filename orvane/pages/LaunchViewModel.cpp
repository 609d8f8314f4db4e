/*
 * Stores the get-started choice, then hides the view's window if it still exists. The QPointer
 * clears itself when that window is destroyed.
 */
#include "LaunchViewModel.h"

#include "Preferences.h"

LaunchViewModel::LaunchViewModel(QObject *parent)
    : QObject(parent)
{
}

void LaunchViewModel::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    emit windowChanged();
}

void LaunchViewModel::getStarted()
{
    Preferences::shared()->setIsGetStarted(true);
    if (m_window)
        m_window->hide();
}
