#pragma once

#include "Preferences.h"
#include "RealmManager.h"
#include "Shared.h"

#include <QTemporaryDir>

#include <memory>

// A fresh database (and settings store, with picture folders in the same temporary folder) for
// the life of a test, installed as the shared ones and dropped afterwards.
class ScopedRealm
{
public:
    ScopedRealm()
        : m_preferences(m_dir.filePath(QStringLiteral("orvane.conf")))
    {
        // Makes the folder with ".thumb" and ".notch" and stores all three settings.
        m_preferences.setDesktopImageDirectory(m_dir.filePath(QStringLiteral("Orvane")));
        Shared<Preferences>::replace(&m_preferences);
        m_realm = RealmManager::open(path()).valueOr(nullptr);
        Shared<RealmManager>::replace(m_realm.get());
    }
    ~ScopedRealm()
    {
        Shared<RealmManager>::reset();
        Shared<Preferences>::reset();
    }

    RealmManager *realm() const { return m_realm.get(); }
    RealmManager *operator->() const { return m_realm.get(); }
    Preferences &preferences() { return m_preferences; }
    QString path() const { return m_dir.filePath(QString::fromLatin1(RealmManager::fileName)); }
    QString dir() const { return m_dir.path(); }
    // Closes the database and opens the same file again (a new launch).
    void reopen()
    {
        Shared<RealmManager>::reset();
        m_realm.reset();
        m_realm = RealmManager::open(path()).valueOr(nullptr);
        Shared<RealmManager>::replace(m_realm.get());
    }

private:
    QTemporaryDir m_dir;
    Preferences m_preferences;
    std::unique_ptr<RealmManager> m_realm;
};
