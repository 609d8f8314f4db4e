/*
 * Checks that HEIF files are read through Qt's own readers. Both tests write the same red-and-blue
 * picture twice, once as real HEIF and once as a JPEG under a .heic name. They read each one back,
 * first with QImageReader and then through a QML Image shown in a software-rendered window, and
 * expect the right size with a red left half and a blue right half.
 */
#include "QtPrinters.h"

#include "ImageFileManager.h"

#include <QImageReader>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, QColor(220, 20, 20));
    // w - w / 2 lets the blue half reach the last column when w is odd.
    p.fillRect(w / 2, 0, w - w / 2, h, QColor(20, 20, 220));
    return image;
}

// The bounds are loose so that lossy coding and scaling still pass.
bool reddish(QRgb c)
{
    return qRed(c) > 150 && qBlue(c) < 90;
}
bool bluish(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 90;
}
} // namespace

TEST(HeifImagePlugin, ReadersTellHeifByContentNotByName)
{
    QTemporaryDir dir;
    const QString heif = dir.filePath(QStringLiteral("real.heic"));
    const QString jpeg = dir.filePath(QStringLiteral("jpeg.heic"));
    ASSERT_TRUE(ImageFileManager::writeHEIF(halves(200, 100), heif));
    ASSERT_TRUE(halves(200, 100).save(jpeg, "JPEG"));
    // QImageReader can only offer the plugin if it is registered under the heic format.
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("heic"));

    // Had the plugin claimed the JPEG because of its name, it could not be read.
    for (const QString &path : {heif, jpeg}) {
        QImageReader reader(path);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(200, 100));
        EXPECT_TRUE(reddish(image.pixel(20, 50)));
        EXPECT_TRUE(bluish(image.pixel(180, 50)));
    }
}

TEST(HeifImagePlugin, QmlImageShowsHeicFiles)
{
    // Software rendering lets grabWindow work without a GPU; the API must be chosen before the
    // first window is created.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir dir;
    const QString heif = dir.filePath(QStringLiteral("real.heic"));
    const QString jpeg = dir.filePath(QStringLiteral("jpeg.heic"));
    ASSERT_TRUE(ImageFileManager::writeHEIF(halves(200, 100), heif));
    ASSERT_TRUE(halves(200, 100).save(jpeg, "JPEG"));

    for (const QString &path : {heif, jpeg}) {
        QQuickView view;
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nImage { width: 200; height: 100 }", QUrl());
        // Passing source as an initial property sets it before the component completes.
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("source"), QUrl::fromLocalFile(path)}}));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto *item = qobject_cast<QQuickItem *>(root.get());
        item->setParentItem(view.contentItem());
        view.resize(200, 100);
        view.show();
        // This is read without waiting for events, so the local file must already be loaded once
        // the Image exists.
        EXPECT_EQ(root->property("status").toInt(), 1) << path.toStdString(); // Image.Ready

        const QImage shot = view.grabWindow();
        ASSERT_FALSE(shot.isNull());
        // x = 30 and x = 170 lie well inside the left and right halves of the 200-pixel view; on
        // failure the pixel is printed in hex.
        EXPECT_TRUE(reddish(shot.pixel(30, 50))) << path.toStdString() << " " << std::hex << shot.pixel(30, 50);
        EXPECT_TRUE(bluish(shot.pixel(170, 50))) << path.toStdString() << " " << std::hex << shot.pixel(170, 50);
    }
}
