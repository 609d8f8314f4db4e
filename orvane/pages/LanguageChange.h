#pragma once

#include "ServiceCall.h"

#include <QObject>

// What follows a change of the interface language: a device check-in (which carries the new
// language), the housekeeping's handling of its answer, then a fetch of the lists, with the lists
// owner's `loading` on from the end of the check-in to the end of the fetch. Shared by every
// language picker, so that a quick second change supersedes the first: only the newest change's
// check-in answer is handled and only its lists are applied, and `loading` ends with the newest
// fetch alone. The chain stamps neither the housekeeping's check-in time nor the hourly lists
// fetch. GUI thread only.
class LanguageChange : public QObject
{
    Q_OBJECT
public:
    static LanguageChange *shared();

    explicit LanguageChange(QObject *parent = nullptr);

    // Starts the chain for the language stored now.
    void handleLanguageChange();

    // How many chains have been started (the newest one is the only one that counts).
    quint64 generation() const { return m_generation; }

private:
    quint64 m_generation = 0;
    // The newest chain's request now waiting or on its way.
    ServiceCall m_request;
};
