#include "GnomeDesktopPicture.h"

#include "AppPaths.h"
#include "PictureComposer.h"
#include "ScreenSource.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <algorithm>

// GIO's headers use "signals" as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

struct Keys
{
    const char *schema;
    const char *picture;
    const char *dark; // nullptr when the flavour has none
    const char *options;
};

Keys keysFor(GnomeDesktopPicture::Flavour flavour)
{
    switch (flavour) {
    case GnomeDesktopPicture::Flavour::Cinnamon:
        return {"org.cinnamon.desktop.background", "picture-uri", nullptr, "picture-options"};
    case GnomeDesktopPicture::Flavour::Mate:
        return {"org.mate.background", "picture-filename", nullptr, "picture-options"};
    case GnomeDesktopPicture::Flavour::Gnome:
        break;
    }
    return {"org.gnome.desktop.background", "picture-uri", "picture-uri-dark", "picture-options"};
}

// One GSettings object over an installed schema; made and dropped on the calling thread.
class Settings
{
public:
    explicit Settings(const char *schemaId)
    {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        m_schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
        if (m_schema)
            m_settings = g_settings_new_full(m_schema, nullptr, nullptr);
    }
    ~Settings()
    {
        if (m_settings)
            g_object_unref(m_settings);
        if (m_schema)
            g_settings_schema_unref(m_schema);
    }
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    bool isValid() const { return m_settings != nullptr; }
    bool hasKey(const char *key) const { return key && m_schema && g_settings_schema_has_key(m_schema, key); }
    QString get(const char *key) const
    {
        gchar *v = g_settings_get_string(m_settings, key);
        const QString out = QString::fromUtf8(v);
        g_free(v);
        return out;
    }
    bool set(const char *key, const QString &value)
    {
        return g_settings_set_string(m_settings, key, value.toUtf8().constData());
    }
    void sync() { g_settings_sync(); }

private:
    GSettingsSchema *m_schema = nullptr;
    GSettings *m_settings = nullptr;
};

// What we last set: the settings value and the file each screen shows with it.
struct Record
{
    QString value;
    QHash<QString, QString> screens;

    static Record load(const QString &file)
    {
        QFile f(file);
        Record r;
        if (!f.open(QIODevice::ReadOnly))
            return r;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        r.value = o.value(u"value").toString();
        const QJsonObject s = o.value(u"screens").toObject();
        for (auto it = s.begin(); it != s.end(); ++it)
            r.screens.insert(it.key(), it.value().toString());
        return r;
    }

    bool save(const QString &file) const
    {
        QJsonObject s;
        for (auto it = screens.begin(); it != screens.end(); ++it)
            s.insert(it.key(), it.value());
        QSaveFile f(file);
        return f.open(QIODevice::WriteOnly)
            && f.write(QJsonDocument(QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("screens"), s}})
                           .toJson(QJsonDocument::Compact)) >= 0
            && f.commit();
    }
};

// Pictures handed to the desktop from the cache folder are named after their content. GNOME Shell
// keeps the pictures it loaded by path and forgets one only when the file changes while one of its
// backgrounds shows it: a path it showed before, written again with other content while it shows
// another picture, would bring the old content back (for good, when the shell is too busy to see
// the change in time). A name never given to other content cannot.
const QLatin1String cachePrefix("desktop-picture-");

bool isCacheFile(const QString &path)
{
    const QFileInfo info(path);
    return info.fileName().startsWith(cachePrefix) && info.absolutePath() == QDir(AppPaths::cacheDir()).absolutePath();
}

// Writes the bytes into the cache folder under a name made of their content and the settings schema
// (each desktop's own pictures are its own to remove), and returns that path.
Result<QString> writeCacheFile(const QByteArray &bytes, const QString &suffix, const char *schema)
{
    QCryptographicHash content(QCryptographicHash::Sha256);
    content.addData(QByteArrayView(schema));
    content.addData(bytes);
    const QString hash = QString::fromLatin1(content.result().toHex().left(32));
    const QString path = AppPaths::cacheDir() + u'/' + cachePrefix + hash + (suffix.isEmpty() ? QString() : u'.' + suffix);
    if (QFileInfo(path).size() == bytes.size())
        return path; // written whole before (files appear only by an atomic rename)
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return path;
    return Failure{QStringLiteral("cannot write '%1' into the cache folder").arg(QFileInfo(path).fileName())};
}

// One image spanning the bounding box of all screens on the desktop's pixel plane, each screen's
// picture in its rectangle. The picture of `required` must decode; another screen whose earlier
// file is gone shows black.
Result<QString> writeSpanned(const QList<ScreenInfo> &screens, const QHash<QString, QString> &files, const QString &required,
                             const char *schema)
{
    QRect bounds;
    for (const ScreenInfo &s : screens)
        bounds |= s.pixelRect();
    // Keep within the texture size every GPU the desktop runs on can hold.
    constexpr int maxSide = 8192;
    const qreal scale = std::min(qreal(1), qreal(maxSide) / std::max({bounds.width(), bounds.height(), 1}));
    QImage canvas(qRound(bounds.width() * scale), qRound(bounds.height() * scale), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    for (const ScreenInfo &s : screens) {
        const QString file = files.value(s.id);
        if (file.isEmpty())
            continue;
        const QRect r = s.pixelRect().translated(-bounds.topLeft());
        const QPoint topLeft(qRound(r.x() * scale), qRound(r.y() * scale));
        const QPoint bottomRight(qRound((r.x() + r.width()) * scale), qRound((r.y() + r.height()) * scale));
        const QRect rect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
        QString error;
        const QImage picture = PictureComposer::load(file, rect.size(), s.id == required ? &error : nullptr);
        if (picture.isNull() && s.id == required)
            return Failure{error};
        if (picture.isNull())
            continue;
        PictureComposer::paintFilled(canvas, rect, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "JPG", 95))
        return Failure{QStringLiteral("cannot encode the spanned picture")};
    return writeCacheFile(bytes, QStringLiteral("jpg"), schema);
}

using Flavour = GnomeDesktopPicture::Flavour;

QString valueFor(Flavour flavour, const QString &path)
{
    if (flavour == Flavour::Mate)
        return path;
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString pathFor(Flavour flavour, const QString &value)
{
    if (flavour == Flavour::Mate)
        return value;
    const QUrl url = QUrl::fromEncoded(value.toUtf8());
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString recordFile(const char *schema)
{
    return AppPaths::cacheDir() + u"/desktop-pictures-" + QLatin1String(schema) + u".json";
}

// The file every one of the screens shows, or an empty text when they show different ones.
QString oneFile(const QList<ScreenInfo> &screens, const QHash<QString, QString> &files)
{
    const QString first = screens.isEmpty() ? QString() : files.value(screens.first().id);
    for (const ScreenInfo &s : screens) {
        if (files.value(s.id) != first)
            return {};
    }
    return first;
}

// Sets the value that shows each of the screens its file (a screen without one shows black): that
// file itself when all show one, else one picture spanning them, in which the file of screen
// `required` must decode. `files` becomes our record of what each screen shows.
Result<void> show(Flavour flavour, Settings &settings, const QString &shownValue, const QList<ScreenInfo> &screens,
                  const QHash<QString, QString> &files, const QString &required)
{
    const Keys keys = keysFor(flavour);
    const QString file = oneFile(screens, files);
    QString value;
    const char *options;
    if (!file.isEmpty()) {
        options = "zoom";
        value = valueFor(flavour, file);
        if (value == shownValue) {
            // Same value: the desktop would not look at the file again.
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                return Failure{QStringLiteral("cannot read '%1'").arg(file)};
            const Result<QString> copy = writeCacheFile(in.readAll(), QFileInfo(file).suffix(), keys.schema);
            if (!copy)
                return Failure{copy.error()};
            value = valueFor(flavour, *copy);
        }
    } else {
        options = "spanned";
        const Result<QString> composed = writeSpanned(screens, files, required, keys.schema);
        if (!composed)
            return Failure{composed.error()};
        value = valueFor(flavour, *composed);
    }

    const QString schemaId = QLatin1String(keys.schema);
    bool written = settings.set(keys.picture, value) && settings.set(keys.options, QString::fromLatin1(options));
    if (written && settings.hasKey(keys.dark))
        written = settings.set(keys.dark, value);
    settings.sync();
    if (!written)
        return Failure{QStringLiteral("the settings of %1 cannot be written").arg(schemaId)};
    // Our picture the desktop showed until now is no longer needed (unless a screen's part was read
    // from it, when our record was gone).
    const QString shownPath = pathFor(flavour, shownValue);
    if (shownPath != pathFor(flavour, value) && isCacheFile(shownPath) && !files.values().contains(shownPath))
        QFile::remove(shownPath);

    const Record record{value, files};
    if (!record.save(recordFile(keys.schema)))
        return Failure{QStringLiteral("cannot write %1").arg(recordFile(keys.schema))};
    return {};
}

} // namespace

GnomeDesktopPicture::GnomeDesktopPicture(Flavour flavour, const QString &name)
    : m_flavour(flavour)
    , m_name(name)
{
}

QString GnomeDesktopPicture::schemaId() const
{
    return QString::fromLatin1(keysFor(m_flavour).schema);
}

Result<void> GnomeDesktopPicture::apply(const ScreenInfo &screen, const QString &file)
{
    const Keys keys = keysFor(m_flavour);
    Settings settings(keys.schema);
    if (!settings.isValid() || !settings.hasKey(keys.picture) || !settings.hasKey(keys.options))
        return Failure{QStringLiteral("the GSettings schema %1 is not installed").arg(schemaId())};

    QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    const auto known = std::find_if(screens.begin(), screens.end(), [&](const ScreenInfo &s) { return s.id == screen.id; });
    if (known == screens.end())
        screens << screen;
    else
        *known = screen;

    // What each screen shows now: our record while our value is set, else the desktop's one file.
    const QString shownValue = settings.get(keys.picture);
    const Record record = Record::load(recordFile(keys.schema));
    const bool ours = !shownValue.isEmpty() && shownValue == record.value;
    QHash<QString, QString> files;
    for (const ScreenInfo &s : screens) {
        const QString shown = ours ? record.screens.value(s.id) : pathFor(m_flavour, shownValue);
        if (!shown.isEmpty())
            files.insert(s.id, shown);
    }
    files.insert(screen.id, file);
    return show(m_flavour, settings, shownValue, screens, files, screen.id);
}

// The picture was made for the layout of the last set: made again for the screens as they are,
// each showing its file of our record, while the desktop still shows our value (a picture set
// since by anyone else is left alone). The record keeps the files of screens that went, for when
// they come back.
Result<void> GnomeDesktopPicture::relayout()
{
    const Keys keys = keysFor(m_flavour);
    Settings settings(keys.schema);
    if (!settings.isValid() || !settings.hasKey(keys.picture) || !settings.hasKey(keys.options))
        return {};
    const QString shownValue = settings.get(keys.picture);
    const Record record = Record::load(recordFile(keys.schema));
    if (shownValue.isEmpty() || shownValue != record.value)
        return {};
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    // A screen the record does not know shows the one file the others show, as the desktop itself
    // shows one file on every screen; among different files it has none (black).
    QSet<QString> known;
    for (const ScreenInfo &s : screens) {
        if (record.screens.contains(s.id))
            known << record.screens.value(s.id);
    }
    QHash<QString, QString> files = record.screens;
    if (known.size() == 1) {
        for (const ScreenInfo &s : screens)
            files.insert(s.id, *known.begin());
    }
    const QString file = oneFile(screens, files);
    if (screens.isEmpty() || (!file.isEmpty() && valueFor(m_flavour, file) == shownValue))
        return {}; // nothing to show, or that one file is shown already
    return show(m_flavour, settings, shownValue, screens, files, QString());
}

std::optional<QString> GnomeDesktopPicture::readBack(const ScreenInfo &screen)
{
    const Keys keys = keysFor(m_flavour);
    Settings settings(keys.schema);
    if (!settings.isValid() || !settings.hasKey(keys.picture))
        return std::nullopt;
    const QString value = settings.get(keys.picture);
    const Record record = Record::load(recordFile(keys.schema));
    QString path;
    if (!value.isEmpty() && value == record.value)
        path = record.screens.value(screen.id);
    else
        path = pathFor(m_flavour, value);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
