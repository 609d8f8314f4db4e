/*
 * Wraps a QSettings INI file, keeps it readable by its owner only, and saves each change unless a
 * Batch is open. write compares against the stored value, reports whether the key changed, and
 * then saves or marks the change unsaved. Batch objects count nesting on the file; the outermost
 * one to end saves if anything was written.
 */
#include "SettingsFile.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Later saves keep the mode of the existing file, so the mode is set before the first one.
std::unique_ptr<QSettings> openPrivate(const QString &fileName)
{
    // The directory is made first, so creating the file does not fail in a missing folder.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly, ownerOnly))
            qCWarning(lcModel) << "Cannot create the settings file" << fileName << file.errorString();
    } else if (file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) {
        // An existing file with group or other permission bits set is narrowed to owner-only.
        file.setPermissions(ownerOnly);
    }
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

} // namespace

SettingsFile::SettingsFile(const QString &fileName)
    : m_settings(openPrivate(fileName))
{
}

SettingsFile::~SettingsFile() = default;

QVariant SettingsFile::value(const char *key) const
{
    return m_settings->value(QLatin1String(key));
}

bool SettingsFile::write(const char *key, const QVariant &value)
{
    const QString k = QLatin1String(key);
    const QVariant old = m_settings->value(k);
    // A null QString removes the key, but an empty "" is stored.
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
        if (!m_settings->contains(k))
            return false;
        m_settings->remove(k);
    } else {
        // Writing a value equal to the stored one returns false and saves nothing.
        if (old.isValid() && old == value)
            return false;
        m_settings->setValue(k, value);
    }
    if (m_batches > 0)
        m_unsaved = true;
    else
        save();
    return true;
}

void SettingsFile::save()
{
    m_settings->sync();
    // Permissions are set again after every sync, so each save ends with the file owner-only.
    QFile::setPermissions(m_settings->fileName(), ownerOnly);
}

SettingsFile::Batch::Batch(SettingsFile &file)
    : m_file(file)
{
    ++m_file.m_batches;
}

SettingsFile::Batch::~Batch()
{
    // Only the outermost batch saves, and only when a write changed something while batches were
    // open.
    if (--m_file.m_batches > 0 || !m_file.m_unsaved)
        return;
    m_file.m_unsaved = false;
    m_file.save();
}

bool SettingsFile::contains(const char *key) const
{
    return m_settings->contains(QLatin1String(key));
}

void SettingsFile::sync()
{
    m_settings->sync();
}

QString SettingsFile::fileName() const
{
    return m_settings->fileName();
}
