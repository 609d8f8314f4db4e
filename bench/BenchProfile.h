#pragma once

#include "Preferences.h"
#include "RealmManager.h"
#include "Shared.h"

#include <QTemporaryDir>

#include <memory>

// The settings and the database of a benchmark, in its throwaway folder, as the shared instances
// for as long as it lives; the picture folder is "Orvane" there.
class BenchProfile
{
public:
    explicit BenchProfile(const QTemporaryDir &sandbox)
        : preferences(sandbox.filePath(QStringLiteral("orvane.conf")))
    {
        preferences.setDesktopImageDirectory(sandbox.filePath(QStringLiteral("Orvane")));
        Shared<Preferences>::replace(&preferences);
        RealmManager::OpenResult opened = RealmManager::open(sandbox.filePath(QStringLiteral("default.realm")));
        if (!opened) {
            error = opened.error();
            return;
        }
        m_realm = std::move(opened).value();
        Shared<RealmManager>::replace(m_realm.get());
    }
    ~BenchProfile()
    {
        Shared<RealmManager>::reset();
        Shared<Preferences>::reset();
    }
    BenchProfile(const BenchProfile &) = delete;
    BenchProfile &operator=(const BenchProfile &) = delete;

    bool ok() const { return m_realm != nullptr; }

    Preferences preferences;
    QString error; // why the database did not open
private:
    std::unique_ptr<RealmManager> m_realm;
};
