#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <type_traits>

class QSettings;

// The application's settings file (INI). It can hold the device token, so it is made readable by
// its owner only when opened, before anything is written to it, and kept so after every save.
// Each write is saved at once, unless a Batch is open: then the writes are saved together when
// the outermost batch ends. Keys are the texts that stand in the file.
class SettingsFile
{
public:
    // Holds the saves back for its lifetime (batches nest), so that several settings made at once
    // reach the disk in one save.
    class Batch
    {
    public:
        explicit Batch(SettingsFile &file);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        SettingsFile &m_file;
    };

    explicit SettingsFile(const QString &fileName);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    // The stored value; invalid when the key holds nothing.
    QVariant value(const char *key) const;

    // The stored value as a T, or `fallback` when the key holds nothing. T is always named, so
    // that a default of -1 cannot turn a 64-bit setting into an int.
    template<class T>
    T read(const char *key, std::type_identity_t<T> fallback) const
    {
        const QVariant v = value(key);
        return v.isValid() ? v.value<T>() : fallback;
    }

    // Stores `value` and saves the file (at the end of the open batch, if any); an invalid value
    // or a null text removes the key. True when what the key holds changed.
    bool write(const char *key, const QVariant &value);

    bool contains(const char *key) const;
    void sync();
    QString fileName() const;

private:
    void save();

    std::unique_ptr<QSettings> m_settings;
    int m_batches = 0;        // batches open
    bool m_unsaved = false;   // written during them
};
