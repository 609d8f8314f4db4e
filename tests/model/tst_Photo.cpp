/*
 * Tests Photo, the stored picture record. make builds an unstored photo from named fields and
 * refuses one without an id. Size flags, card size and blur size come from the pixel width and
 * height. File, thumbnail and link addresses are built only inside the preference folders or from
 * web addresses. Other tests cover turning a local picture file into a "locally" photo,
 * upsertPhoto writing named fields onto the stored record found by id, and the static queries
 * answering in the order the photos were stored.
 */
#include "QtPrinters.h"

#include "Clock.h"
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "Library.h"
#include "Photo.h"
#include "ScopedRealm.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {
// Makes an unstored photo with id "p" and the given sizes, either of which may be absent.
PhotoPtr sized(std::optional<qint64> w, std::optional<qint64> h)
{
    return Photo::make({.id = QStringLiteral("p"), .width = w, .height = h});
}
} // namespace

TEST(Photo, SizeFlagsComeFromThePixelSize)
{
    // The cases set the thresholds: 5K holds from 5120 on the long side, 4K from 3840 up to just
    // below that, and portrait only when height exceeds width, so 4000 by 4000 is not portrait.
    const struct { std::optional<qint64> w, h; bool is5K, is4K, portrait; } cases[] = {
        {5120, 2880, true, false, false},
        {3840, 2160, false, true, false},
        {5119, 3000, false, true, false},
        {3839, 2000, false, false, false},
        {2880, 5120, true, false, true},
        {4000, 4000, false, true, false},
        {4000, std::nullopt, false, false, false}, // an absent height keeps all three false
    };
    for (const auto &c : cases) {
        const PhotoPtr p = sized(c.w, c.h);
        EXPECT_EQ(p->is5K(), c.is5K) << c.w.value_or(-1) << "x" << c.h.value_or(-1);
        EXPECT_EQ(p->is4K(), c.is4K) << c.w.value_or(-1) << "x" << c.h.value_or(-1);
        EXPECT_EQ(p->isPortial(), c.portrait) << c.w.value_or(-1) << "x" << c.h.value_or(-1);
    }
    EXPECT_FALSE(sized(100, std::nullopt)->height().has_value()); // stored as absent, not 0
    EXPECT_FALSE(Photo::make({.type = QStringLiteral("random")})); // no photo without an id
}

TEST(Photo, CardSizeUsesWholeNumberDivisions)
{
    // The card is 280 wide. The divisor is the whole-number width / 280, and the card height is
    // the height / divisor: 559 / 280 = 1 keeps 400, and 560 / 280 = 2 gives 200. A width of 279
    // gives a divisor of 0 and so no card.
    const struct { std::optional<qint64> w, h; std::optional<QSizeF> card; } cases[] = {
        {6000, 4000, QSizeF(280, 190)}, // 6000 / 280 = 21, 4000 / 21 = 190
        {559, 400, QSizeF(280, 400)},
        {560, 400, QSizeF(280, 200)},
        {279, 400, std::nullopt},
        {0, 0, std::nullopt},
        {800, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sized(c.w, c.h)->cardSize(), c.card) << c.w.value_or(-1) << "x" << c.h.value_or(-1);
    EXPECT_EQ(std::make_shared<Photo>()->cardSize(), std::nullopt); // a new photo: width 0

    // 4000 by 3000 gives 32 by 24, a 125th of each side, and a zero width gives no blur size.
    EXPECT_EQ(sized(4000, 3000)->blurSize(), QSizeF(32, 24));
    EXPECT_EQ(sized(0, 3000)->blurSize(), std::nullopt);
}

TEST(Photo, FileAddressesStayInsideTheirFolders)
{
    ScopedRealm realm;
    // The three folders come from the realm's preferences, so each address is checked against its
    // own folder.
    const QString pictures = realm.preferences().desktopImageDirectory();
    const QString thumbs = realm.preferences().desktopImageThumbDirectory();
    const QString notch = realm.preferences().desktopImageNotchDirectory();
    // An empty expected name means no URL; any other name means the file of that name in the
    // folder.
    const auto in = [](const QString &folder, const QString &name) {
        return name.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder + u'/' + name);
    };
    // The picture name is the id plus ".heic", unless a locally photo has a filename, which is
    // used instead. A random photo's filename is ignored, and the thumbnail always uses the id. An
    // id or filename with a slash, "..", "." or a NUL gives no address.
    const struct { QString id, type, filename, picture, thumb; } cases[] = {
        {QStringLiteral("abc"), {}, {}, QStringLiteral("abc.heic"), QStringLiteral("abc.heic")},
        {QStringLiteral("abc"), QStringLiteral("random"), QStringLiteral("ignored.jpg"), QStringLiteral("abc.heic"), QStringLiteral("abc.heic")},
        {QStringLiteral("abc"), QStringLiteral("locally"), QStringLiteral("Beach.JPG"), QStringLiteral("Beach.JPG"), QStringLiteral("abc.heic")},
        {QStringLiteral("abc"), QStringLiteral("locally"), {}, {}, QStringLiteral("abc.heic")},
        {QStringLiteral("abc"), QStringLiteral("locally"), QStringLiteral("../escape.jpg"), {}, QStringLiteral("abc.heic")},
        {QStringLiteral("a/b"), {}, {}, {}, {}},
        {QStringLiteral(".."), {}, {}, {}, {}},
        {QStringLiteral("."), QStringLiteral("locally"), QStringLiteral("Beach.JPG"), {}, {}},
        {QStringLiteral("a") + QChar(0) + u"b", {}, {}, {}, {}},
        {QStringLiteral("../../etc"), QStringLiteral("locally"), QStringLiteral("Beach.JPG"), {}, {}},
    };
    for (const auto &c : cases) {
        const PhotoPtr p = Photo::make({.id = c.id, .type = c.type, .filename = c.filename});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->localFileURL(), in(pictures, c.picture)) << c.id.toStdString() << " " << c.filename.toStdString();
        // The notch address uses the picture's name, inside the notch folder.
        EXPECT_EQ(p->localNotchFileURL(), in(notch, c.picture)) << c.id.toStdString();
        EXPECT_EQ(p->localThumbFileURL(), in(thumbs, c.thumb)) << c.id.toStdString();
    }
    // Without a picture folder setting there are no addresses.
    realm.preferences().remove(Preferences::desktopImageDirectoryKey);
    EXPECT_TRUE(Photo::make({.id = QStringLiteral("abc")})->localFileURL().isEmpty());
}

TEST(Photo, ThumbnailAndLinkAddresses)
{
    ScopedRealm realm;
    const QString thumbs = realm.preferences().desktopImageThumbDirectory();
    // A locally photo's thumbnail is its own file in the thumbs folder, whatever thumbUrl says.
    // For other photos, thumbUrl is used as given when it is a web address with a host, and an
    // empty or unparseable value gives no URL.
    const struct { QString type, thumbUrl; QUrl expected; } cases[] = {
        {QStringLiteral("locally"), QStringLiteral("https://x.test/t.jpg"), QUrl::fromLocalFile(thumbs + u"/abc.heic")},
        {{}, QStringLiteral("https://x.test/t.jpg"), QUrl(QStringLiteral("https://x.test/t.jpg"))},
        {{}, QStringLiteral("not a url"), QUrl()},
        {{}, {}, QUrl()},
        // Only an imported picture's own thumbnail is a file; the service's addresses are web
        // addresses or nothing.
        {{}, QStringLiteral("file:///tmp/orvane-fifo"), QUrl()},
        {QStringLiteral("random"), QStringLiteral("file:///home/u/.ssh/id_ed25519"), QUrl()},
        {{}, QStringLiteral("/etc/passwd"), QUrl()},
        {{}, QStringLiteral("data:image/png;base64,iVBORw0KGgo="), QUrl()},
        {{}, QStringLiteral("qrc:/orvane/icon.png"), QUrl()},
        {{}, QStringLiteral("https:///no-host.jpg"), QUrl()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Photo::make({.id = QStringLiteral("abc"), .type = c.type, .thumbUrl = c.thumbUrl})->thumbnailURL(), c.expected)
            << c.thumbUrl.toStdString();
    // A link that parses as an address is returned as given, while the text "bad url" or no link
    // at all gives an empty URL.
    EXPECT_EQ(Photo::make({.id = QStringLiteral("a"), .link = QStringLiteral("https://x.test/go")})->linkURL(), QUrl(QStringLiteral("https://x.test/go")));
    EXPECT_TRUE(Photo::make({.id = QStringLiteral("a"), .link = QStringLiteral("bad url")})->linkURL().isEmpty());
    EXPECT_TRUE(Photo::make({.id = QStringLiteral("a")})->linkURL().isEmpty());
}

TEST(Photo, PictureFileBecomesALocallyPhoto)
{
    ScopedRealm realm;
    const QString pictures = realm.preferences().desktopImageDirectory();
    // The picture folder is created before the files are written into it.
    QDir().mkpath(pictures);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(pictures + u"/Beach.PNG", "PNG"));
    // A .jpg that holds only text, to see what fromLocalUrl does with a file that cannot be read
    // as a picture.
    QFile text(pictures + u"/notes.jpg");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    const PhotoPtr beach = Photo::fromLocalUrl(QUrl::fromLocalFile(pictures + u"/Beach.PNG"));
    // The id is the hex MD5 of the file name alone, not of the full path or the file's contents.
    EXPECT_EQ(beach->id(), QString::fromLatin1(QCryptographicHash::hash("Beach.PNG", QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(beach->type(), QStringLiteral("locally"));
    EXPECT_EQ(beach->filename(), QStringLiteral("Beach.PNG"));
    EXPECT_EQ(beach->width(), 640);
    EXPECT_EQ(beach->height(), 480);
    EXPECT_EQ(beach->localFileURL(), QUrl::fromLocalFile(pictures + u"/Beach.PNG"));

    const PhotoPtr notes = Photo::fromLocalUrl(QUrl::fromLocalFile(pictures + u"/notes.jpg"));
    // An unreadable picture falls back to 1024 by 1024, which sets none of the size flags.
    EXPECT_EQ(notes->width(), 1024);
    EXPECT_EQ(notes->height(), 1024);
    EXPECT_FALSE(notes->is4K() || notes->is5K() || notes->isPortial());

    // A URL that is not a local file gives a photo whose id is null.
    EXPECT_TRUE(Photo::fromLocalUrl(QUrl(QStringLiteral("https://x.test/Beach.PNG")))->id().isNull());
}

TEST(Photo, UpsertWritesTheNamedFieldsAndStampsTheTime)
{
    ScopedRealm realm;
    ScopedFakeTime time;
    // The stored record is pending and has a heading and a type, so the upsert can be seen to
    // change only the status.
    const PhotoPtr pending = Photo::make({.id = QStringLiteral("p"), .type = QStringLiteral("random"), .heading = QStringLiteral("Dunes")});
    pending->setStatus(QStringLiteral("pending"));
    ASSERT_TRUE(realm->write([&] { realm->add(pending); }));
    // Moving the fake clock 5 seconds makes the upsert's stamp differ from the time the record was
    // stored.
    time.clock().advanceMs(5000);

    const PhotoPtr unmanaged = Photo::make({.id = QStringLiteral("p")}); // only the id counts
    // upsertPhoto finds the stored record by this photo's id and writes only the given field plus
    // updatedAt. pending is the stored object, so it shows the change.
    ASSERT_TRUE(unmanaged->upsertPhoto({{QStringLiteral("status"), QStringLiteral("active")}}));
    EXPECT_EQ(pending->status(), QStringLiteral("active"));
    EXPECT_EQ(pending->updatedAt(), Clock::shared()->currentDate());
    EXPECT_EQ(pending->heading(), QStringLiteral("Dunes"));
    EXPECT_EQ(pending->type(), QStringLiteral("random"));
    EXPECT_TRUE(unmanaged->heading().isNull()); // the object it was called on is not touched

    // Without an id nothing is written, the call returns false, and no second record appears.
    EXPECT_FALSE(std::make_shared<Photo>()->upsertPhoto({{QStringLiteral("status"), QStringLiteral("active")}}));
    EXPECT_EQ(realm->objects<Photo>().size(), 1);
}

TEST(Photo, QueriesAnswerInStoredOrder)
{
    ScopedRealm realm;
    // The photos are stored in the order b, a, c, so stored order differs from the ids'
    // alphabetical order.
    ASSERT_TRUE(realm->write([&] {
        realm->add(Photo::make({.id = QStringLiteral("b"), .type = QStringLiteral("random")}));
        realm->add(Photo::make({.id = QStringLiteral("a")}));
        realm->add(Photo::make({.id = QStringLiteral("c"), .type = QStringLiteral("random")}));
    }));
    const auto ids = [](const QList<PhotoPtr> &photos) {
        QStringList out;
        for (const PhotoPtr &p : photos)
            out << p->id();
        return out;
    };
    // Results follow stored order, not the order of the ids asked for: asking for c then b gives b
    // then c. The unknown id zz is skipped.
    EXPECT_EQ(ids(Photo::photosWithIds({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("zz")})), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(ids(Photo::photosWithIds({QStringLiteral("c"), QStringLiteral("b")})), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(ids(Photo::photosOfType(QStringLiteral("random"))), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(Photo::deletePhoto(QStringLiteral("zz"))); // nothing stored: nothing to do
    // Deleting b leaves c as the only random photo.
    EXPECT_TRUE(Photo::deletePhoto(QStringLiteral("b")));
    EXPECT_EQ(ids(Photo::photosOfType(QStringLiteral("random"))), QStringList{QStringLiteral("c")});
}
