#pragma once

#include <QByteArray>
#include <QHash>
#include <QLatin1String>
#include <QSet>
#include <QString>

// The record DesktopFileCopies keeps per desktop in the cache folder: a JSON object from screen
// id to {"file": the picture, "copy": the copy handed in its place, or ""}. It also says which
// files are copies: only those are ever removed, whatever a record names.
namespace DesktopFileCopiesRecord {

struct Shown
{
    QString file;
    QString copy; // empty when the screen shows the file itself

    bool operator==(const Shown &) const = default;
};
using Screens = QHash<QString, Shown>;

// Copies are named this, followed by a hash and ".jpg" or ".png".
inline constexpr QLatin1String copyPrefix("shown-");

// Whether the path is one of the copies: a "shown-" JPEG or PNG directly in the cache folder.
bool isCopy(const QString &path);

// The screens of a record that name a picture and either no copy or a copy (isCopy); the rest,
// and any text that is no record, is left out.
Screens read(const QByteArray &json);
// Every copy a record names, kept or not by read(): these are not leftovers.
QSet<QString> copiesNamed(const QByteArray &json);
QByteArray write(const Screens &screens);

} // namespace DesktopFileCopiesRecord
