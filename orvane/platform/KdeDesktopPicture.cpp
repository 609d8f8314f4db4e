/*
 * Sets and reads back the wallpaper image of one screen under KDE Plasma by sending JavaScript to
 * the shell's evaluateScript method over the session bus. Both apply() and readBack() build their
 * script from the same prefix, which finds Plasma's desktops for our screen and leaves them in the
 * script variable onScreen. Each then appends its own tail. apply() counts the desktops it changed
 * through the printed output, and readBack() decodes a one-element JSON array.
 */
#include "KdeDesktopPicture.h"

#include "ScreenSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// A blocking call waits at most 15 seconds for Plasma before it counts as failed.
constexpr int callTimeoutMs = 15000;

// The common start of both scripts: the desktops on Plasma's screen that is ours. Plasma numbers
// and places its screens itself, and under display scaling its positions need not be Qt's, so the
// script matches on Plasma's own geometry: the screen at our top-left corner, else (when both
// see as many screens) the one at our place in the left-to-right order, else the one that
// overlaps ours most.
QString screenDesktops(const ScreenInfo &screen)
{
    QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    // Sorts by (x, y) to give each screen a left-to-right rank; the script sorts Plasma's screens
    // the same way. For example, screens at (1920,0) and (0,0) give the one at (1920,0) rank 1.
    std::sort(screens.begin(), screens.end(), [](const ScreenInfo &a, const ScreenInfo &b) {
        return std::pair(a.geometry.x(), a.geometry.y()) < std::pair(b.geometry.x(), b.geometry.y());
    });
    const auto it = std::find_if(screens.cbegin(), screens.cend(), [&](const ScreenInfo &s) { return s.id == screen.id; });
    // -1 when our screen is missing from the list; the script then skips matching by rank and goes
    // straight to overlap.
    const int rank = it == screens.cend() ? -1 : int(it - screens.cbegin());
    const QRect g = screen.geometry;
    // Plasma's screens are gathered from its desktops, once per screen id; desktops with a
    // negative screen are skipped. When nothing matches at all, chosen is -1 and onScreen is
    // empty.
    return QStringLiteral(
               "var ours = {x: %1, y: %2, width: %3, height: %4, rank: %5, count: %6};\n"
               "var plasmaScreens = [];\n"
               "desktops().forEach(function (d) {\n"
               "    if (d.screen < 0 || plasmaScreens.some(function (s) { return s.id == d.screen; }))\n"
               "        return;\n"
               "    var g = screenGeometry(d.screen);\n"
               "    plasmaScreens.push({id: d.screen, x: g.x, y: g.y, width: g.width, height: g.height});\n"
               "});\n"
               "function overlap(a, b) {\n"
               "    var w = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);\n"
               "    var h = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);\n"
               "    return w > 0 && h > 0 ? w * h : 0;\n"
               "}\n"
               "function plasmaScreen() {\n"
               "    var same = plasmaScreens.filter(function (s) { return s.x == ours.x && s.y == ours.y; });\n"
               "    if (same.length > 0)\n"
               "        return same[0].id;\n"
               "    if (ours.rank >= 0 && plasmaScreens.length == ours.count) {\n"
               "        var ordered = plasmaScreens.slice().sort(function (a, b) { return a.x - b.x || a.y - b.y; });\n"
               "        return ordered[ours.rank].id;\n"
               "    }\n"
               "    var best = -1, most = 0;\n"
               "    plasmaScreens.forEach(function (s) {\n"
               "        if (overlap(s, ours) > most) {\n"
               "            most = overlap(s, ours);\n"
               "            best = s.id;\n"
               "        }\n"
               "    });\n"
               "    return best;\n"
               "}\n"
               "var chosen = plasmaScreen();\n"
               "var onScreen = chosen < 0 ? [] : desktops().filter(function (d) { return d.screen == chosen; });\n")
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(rank)
        .arg(screens.size());
}

bool evaluate(const QString &script, QString *output, QString *error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(KdeDesktopPicture::service),
                                                       QString::fromLatin1(KdeDesktopPicture::path),
                                                       QString::fromLatin1(KdeDesktopPicture::interface),
                                                       QString::fromLatin1(KdeDesktopPicture::method));
    // The whole script travels as the call's single string argument.
    call << script;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error)
            *error = QStringLiteral("Plasma refused the script: %1").arg(reply.errorMessage());
        return false;
    }
    *output = reply.arguments().value(0).toString().trimmed();
    return true;
}

} // namespace

QString KdeDesktopPicture::javaScriptString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\' || c == u'\'') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20 || c.unicode() >= 0x7f) {
            // Line breaks and everything beyond ASCII as escapes: nothing can end the literal.
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out + u'"';
}

Result<void> KdeDesktopPicture::apply(const ScreenInfo &screen, const QString &file)
{
    // The percent-encoded form of the file URL is used, so most characters are already plain ASCII
    // before javaScriptString escapes the rest.
    const QString url = QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
    const QString script = screenDesktops(screen)
        + QStringLiteral(
              "var url = %1;\n"
              "onScreen.forEach(function (d) {\n"
              "    d.wallpaperPlugin = \"org.kde.image\";\n"
              "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
              "    // The same URL again would not make Plasma load the rewritten file.\n"
              "    if (d.readConfig(\"Image\") == url)\n"
              "        d.writeConfig(\"Image\", \"\");\n"
              "    d.writeConfig(\"Image\", url);\n"
              "});\n"
              "print(onScreen.length);\n")
              .arg(javaScriptString(url));
    QString output;
    QString error;
    if (!evaluate(script, &output, &error))
        return Failure{error};
    // The script prints how many desktops it rewrote; 0 means no Plasma screen matched ours, which
    // is reported as a failure even though the call itself succeeded.
    if (output.toInt() < 1)
        return Failure{QStringLiteral("Plasma has no desktop on screen %1").arg(screen.id)};
    return {};
}

std::optional<QString> KdeDesktopPicture::readBack(const ScreenInfo &screen)
{
    const QString script = screenDesktops(screen)
        + QStringLiteral(
              "var image = null;\n"
              "if (onScreen.length > 0 && onScreen[0].wallpaperPlugin == \"org.kde.image\") {\n"
              "    onScreen[0].currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
              "    image = String(onScreen[0].readConfig(\"Image\"));\n"
              "}\n"
              "print(JSON.stringify([image]));\n");
    QString output;
    if (!evaluate(script, &output, nullptr))
        return std::nullopt;
    // [null] and unparsable output both yield an empty string here, which gives none below.
    const QString image = QJsonDocument::fromJson(output.toUtf8()).array().at(0).toString();
    const QUrl url(image);
    // Only a local file URL is returned; any other scheme counts as unknown.
    if (image.isEmpty() || !url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}
