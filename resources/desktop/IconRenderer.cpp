// Renders the application icon (SVG) at one size into a PNG, for the icon theme's fixed sizes.
//   orvane_icon_renderer SOURCE.svg SIZE OUTPUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool ok = false;
    const int size = args.value(2).toInt(&ok);
    QSvgRenderer renderer(args.value(1));
    if (args.size() != 4 || !ok || size <= 0 || !renderer.isValid()) {
        QTextStream(stderr) << "usage: orvane_icon_renderer SOURCE.svg SIZE OUTPUT.png\n";
        return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image.save(args.value(3), "PNG") ? 0 : 1;
}
