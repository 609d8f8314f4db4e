#include "QtPrinters.h"
#include "TestUtil.h"

#include "HeifCodec.h"
#include "HeifDecoderBudget.h"
#include "Shared.h"
#include "ThumbnailSource.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// QML Image's status.
constexpr int ready = 1;
constexpr int loading = 2;

std::unique_ptr<QObject> image(QQmlEngine &engine, const QString &path)
{
    const QUrl source = ThumbnailSource::forAddress(&engine, QUrl::fromLocalFile(path)).url;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { asynchronous: true; cache: false; source: \"" + source.toEncoded() + "\" }",
                      QUrl());
    std::unique_ptr<QObject> made(component.create());
    EXPECT_TRUE(made) << component.errorString().toStdString();
    return made;
}

int status(const std::unique_ptr<QObject> &image)
{
    return image ? image->property("status").toInt() : -1;
}

} // namespace

// The views' pictures on disk load off the engine's image reader thread: while one HEIF picture's
// decode is held (here, waiting for room in the decoders' memory budget, as a slow decode waits
// for its process), a picture asked for after it still loads, and the held one loads once let go.
TEST(PictureFileProvider, AHeldHeifDecodeHoldsNoOtherPicture)
{
    QTemporaryDir dir;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    const QString heif = dir.filePath(QStringLiteral("held.heic"));
    const QString png = dir.filePath(QString::fromUtf8("other 100% äöü.png"));
    {
        QFile out(heif);
        const QByteArray bytes = HeifCodec::encode(picture, 50);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    ASSERT_TRUE(picture.save(png));

    HeifDecoderBudget budget(1);
    Shared<HeifDecoderBudget>::replace(&budget);
    const auto restore = qScopeGuard([] { Shared<HeifDecoderBudget>::reset(); });
    std::optional<DecodeBudget::Ticket> held = budget.acquire(1);

    QQmlEngine engine;
    const std::unique_ptr<QObject> slow = image(engine, heif);
    ASSERT_TRUE(waitUntil([&] { return budget.waiting() == 1; })) << "the HEIF decode is held";
    const std::unique_ptr<QObject> other = image(engine, png);
    const bool otherLoaded = waitUntil([&] { return status(other) != loading; });
    const int slowWhileHeld = status(slow);

    held.reset();
    EXPECT_TRUE(otherLoaded);
    EXPECT_EQ(status(other), ready);
    EXPECT_EQ(slowWhileHeld, loading);
    ASSERT_TRUE(waitUntil([&] { return status(slow) != loading; }, 60000));
    EXPECT_EQ(status(slow), ready);
    EXPECT_EQ(slow->property("sourceSize").toSize(), QSize(64, 48));
}
