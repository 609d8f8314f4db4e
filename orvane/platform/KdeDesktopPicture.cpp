#include "KdeDesktopPicture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

constexpr int callTimeoutMs = 15000;

// The common start of both scripts: the desktops on the screen at the given position.
QString screenDesktops(const ScreenInfo &screen)
{
    return QStringLiteral(
               "var onScreen = desktops().filter(function (d) {\n"
               "    var g = screenGeometry(d.screen);\n"
               "    return g.x == %1 && g.y == %2;\n"
               "});\n")
        .arg(screen.geometry.x())
        .arg(screen.geometry.y());
}

bool evaluate(const QString &script, QString *output, QString *error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(KdeDesktopPicture::service),
                                                       QString::fromLatin1(KdeDesktopPicture::path),
                                                       QString::fromLatin1(KdeDesktopPicture::interface),
                                                       QString::fromLatin1(KdeDesktopPicture::method));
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

bool KdeDesktopPicture::apply(const ScreenInfo &screen, const QString &file, QString *error)
{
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
    if (!evaluate(script, &output, error))
        return false;
    if (output.toInt() < 1) {
        *error = QStringLiteral("Plasma has no desktop on screen %1").arg(screen.id);
        return false;
    }
    return true;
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
    const QString image = QJsonDocument::fromJson(output.toUtf8()).array().at(0).toString();
    const QUrl url(image);
    if (image.isEmpty() || !url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}
