/*
 * Runs the language-change chain as nested callbacks: check-in, housekeeping handling, then the
 * lists fetch. Each start bumps a generation counter that every stage checks, so a newer chain
 * silently drops the older one's remaining stages.
 */
#include "LanguageChange.h"

#include "ListsManager.h"
#include "Logging.h"
#include "Network.h"
#include "PagesServices.h"
#include "Shared.h"

#include <QPointer>

LanguageChange *LanguageChange::shared()
{
    return Shared<LanguageChange>::instance([] { return std::make_unique<LanguageChange>(); });
}

LanguageChange::LanguageChange(QObject *parent)
    : QObject(parent)
{
}

void LanguageChange::handleLanguageChange()
{
    // With changes A then B, B makes the counter 2, and A's callbacks, holding 1, stop at their
    // next check.
    const quint64 generation = ++m_generation;
    // The older chain's request would only hold this one up: its answer is not wanted.
    m_request.cancel();
    // The QPointer lets late callbacks see that the shared object was destroyed and stop, rather
    // than touching freed memory.
    QPointer<LanguageChange> self(this);
    const auto isCurrent = [self, generation] { return self && self->m_generation == generation; };

    m_request = Network::checkinDevice(0, [self, isCurrent](const std::optional<Device> &device) {
        if (!isCurrent()) {
            qCDebug(lcUi) << "a newer language change superseded this check-in";
            return;
        }
        PagesServices::shared()->handleCheckin(device, [self, isCurrent](const std::optional<Device> &) {
            if (!isCurrent())
                return;
            ListsManager::shared()->setLoading(true);
            // Replacing m_request here lets a later change cancel this fetch as well as the
            // check-in. Only the current chain reaches applyFetchedLists.
            self->m_request = Network::fetchLists(0, false, [isCurrent](const std::optional<QList<ListPtr>> &lists) {
                if (!isCurrent()) {
                    qCDebug(lcUi) << "a newer language change superseded these lists";
                    return;
                }
                ListsManager::shared()->applyFetchedLists(lists);
            });
        });
    });
}
