/*
 * Checks how Bundle resolves resource names: an image name gives a loadable file path and a qrc
 * URL, an animation name gives a readable JSON file of the expected shape, and an unknown name or
 * one of the other kind gives nothing.
 */
#include "Bundle.h"
#include "QtPrinters.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(Bundle, NamedPicturesAndAnimationsAreInTheProgram)
{
    const QImage header(Bundle::imagePath(QStringLiteral("MainHeaderBackground")));
    EXPECT_FALSE(header.isNull());
    EXPECT_EQ(Bundle::image(QStringLiteral("MainHeaderBackground")),
              QUrl(QStringLiteral("qrc:/images/MainHeaderBackground.svg")));

    QFile animation(Bundle::animationPath(QStringLiteral("3loading")));
    ASSERT_TRUE(animation.open(QIODevice::ReadOnly));
    const QJsonObject doc = QJsonDocument::fromJson(animation.readAll()).object();
    EXPECT_EQ(doc.value(u"w").toInt(), 44);
    EXPECT_EQ(doc.value(u"h").toInt(), 44);
    EXPECT_GT(doc.value(u"op").toDouble(), doc.value(u"ip").toDouble());
    const QJsonArray layers = doc.value(u"layers").toArray();
    ASSERT_FALSE(layers.isEmpty());
    for (const auto &layer : layers)
        EXPECT_EQ(layer.toObject().value(u"ty").toInt(), 4); // shape layers only
}

TEST(Bundle, UnknownNamesGiveNothing)
{
    // An unknown name, an empty one and an animation's name all count as unknown images: each
    // gives a null path and an empty URL.
    for (const QString &name : {QStringLiteral("nothing"), QString(), QStringLiteral("3loading")}) {
        EXPECT_TRUE(Bundle::imagePath(name).isNull()) << name.toStdString();
        EXPECT_TRUE(Bundle::image(name).isEmpty()) << name.toStdString();
    }
    // Likewise an image's name gives no animation.
    EXPECT_TRUE(Bundle::animation(QStringLiteral("MainHeaderBackground")).isEmpty());
}
