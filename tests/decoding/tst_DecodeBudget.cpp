#include "QtPrinters.h"

#include "DecodeBudget.h"
#include "HeifCodec.h"
#include "HeifDecoderBudget.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
#include "ImageFileManager.h"
#include "Shared.h"
#include "TestUtil.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A decode stands in by holding its ticket until told to finish.
class FakeDecode
{
public:
    FakeDecode(DecodeBudget &budget, qint64 pixels, QList<int> *finished, int id)
        : m_thread([=, &budget, this] {
            const DecodeBudget::Ticket ticket = budget.acquire(pixels);
            m_started = true;
            while (!m_finish)
                std::this_thread::yield();
            QMutexLocker lock(&m_mutex);
            finished->append(id);
        })
    {
    }
    ~FakeDecode()
    {
        m_finish = true;
        m_thread.join();
    }
    bool started() const { return m_started; }
    void finish() { m_finish = true; }
    static QMutex m_mutex;

private:
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_finish{false};
    std::thread m_thread;
};
QMutex FakeDecode::m_mutex;

bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// Decodes that fit run side by side; one that does not waits until pixels are given back; a
// picture larger than the whole budget runs alone; callers are served in the order they came,
// so a large picture is not passed over for ever by small ones.
TEST(DecodeBudget, DecodesWaitForTheirPixelsInTurn)
{
    DecodeBudget budget(100);
    QList<int> finished;
    auto a = std::make_unique<FakeDecode>(budget, 60, &finished, 1);
    auto b = std::make_unique<FakeDecode>(budget, 40, &finished, 2);
    ASSERT_TRUE(waitFor([&] { return a->started() && b->started(); }));
    EXPECT_EQ(budget.inUse(), 100);

    auto large = std::make_unique<FakeDecode>(budget, 1000, &finished, 3); // more than all: alone
    ASSERT_TRUE(waitFor([&] { return budget.waiting() == 1; }));
    auto small = std::make_unique<FakeDecode>(budget, 10, &finished, 4); // fits once a is done, but comes later
    ASSERT_TRUE(waitFor([&] { return budget.waiting() == 2; }));

    a->finish();
    ASSERT_TRUE(waitFor([&] { return budget.inUse() == 40; }));
    EXPECT_FALSE(large->started());
    EXPECT_FALSE(small->started()); // behind the large one
    b->finish();
    ASSERT_TRUE(waitFor([&] { return large->started(); }));
    EXPECT_EQ(budget.inUse(), 100);
    EXPECT_FALSE(small->started());
    large->finish();
    ASSERT_TRUE(waitFor([&] { return small->started(); }));
    small->finish();
    a.reset();
    b.reset();
    large.reset();
    small.reset();
    EXPECT_EQ(finished, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(budget.inUse(), 0);
    EXPECT_EQ(budget.waiting(), 0);
}

// A size nobody knows takes the whole budget; a decode nested in another on the same thread
// takes nothing more (it would otherwise wait for itself).
TEST(DecodeBudget, UnknownSizesTakeAllAndNestedDecodesNothing)
{
    DecodeBudget budget(100);
    {
        const DecodeBudget::Ticket unknown = budget.acquire(0);
        EXPECT_EQ(unknown.amount(), 100);
        const DecodeBudget::Ticket nested = budget.acquire(50);
        EXPECT_EQ(nested.amount(), 0);
        EXPECT_EQ(budget.inUse(), 100);
    }
    EXPECT_EQ(budget.inUse(), 0);
    DecodeBudget::Ticket moved = budget.acquire(30);
    DecodeBudget::Ticket target = std::move(moved);
    EXPECT_EQ(budget.inUse(), 30);
    target = DecodeBudget::Ticket();
    EXPECT_EQ(budget.inUse(), 0);
}

// Every decode goes through a budget: with it all taken, a JPEG read waits for its declared
// pixels, and a HEIF decode (also the views' plugin's) for its decoder's memory ceiling; each
// goes on once freed.
TEST(DecodeBudget, EveryDecodeTakesItsShare)
{
    DecodeBudget pixels(64 * 48);
    HeifDecoderBudget ceilings(HeifDecoderLimits::largestCeiling(0));
    Shared<DecodeBudget>::replace(&pixels);
    Shared<HeifDecoderBudget>::replace(&ceilings);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, "JPG");
    const QByteArray heif = HeifCodec::encode(picture, 50);
    ASSERT_FALSE(heif.isEmpty());

    const auto read = [](const QByteArray &bytes) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        return ImageFileManager::readImage(&in, {32, 32}).size();
    };
    const struct
    {
        std::function<QSize()> decode;
        DecodeBudget *budget;
    } cases[] = {
        {[&] { return read(jpeg); }, &pixels},
        {[&] { return read(heif); }, &ceilings},
        {[&] { return HeifCodec::decode(heif).size(); }, &ceilings},
    };
    for (const auto &c : cases) {
        std::optional<HeifDecoderHost> host(std::in_place); // and the spare it starts
        Shared<HeifDecoderHost>::replace(&*host);
        std::optional<DecodeBudget::Ticket> all(c.budget->acquire(0));
        std::atomic<bool> done{false};
        QSize size;
        std::thread worker([&] {
            size = c.decode();
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return c.budget->waiting() == 1; }));
        EXPECT_FALSE(done);
        all.reset();
        worker.join();
        Shared<HeifDecoderHost>::reset();
        host.reset();
        EXPECT_FALSE(size.isEmpty());
        EXPECT_EQ(c.budget->inUse(), 0);
    }
    Shared<DecodeBudget>::reset();
    Shared<HeifDecoderBudget>::reset();
}

// A share that is given back when asked (a decoder process kept between pictures) is taken only
// when there is room, is not this thread's share, and is asked back by a caller that cannot be
// served at once, which then is.
TEST(DecodeBudget, ReturnableSharesAreGivenBackWhenTheRoomIsNeeded)
{
    DecodeBudget budget(100);
    int askedBack = 0;
    std::optional<DecodeBudget::Ticket> kept = budget.tryAcquireReturnable(70, [&] {
        ++askedBack;
        kept.reset();
    });
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(budget.tryAcquireReturnable(40, [] {}).has_value());
    {
        const DecodeBudget::Ticket fits = budget.acquire(30);
        EXPECT_EQ(fits.amount(), 30);
        EXPECT_EQ(askedBack, 0);
    }
    const DecodeBudget::Ticket needsRoom = budget.acquire(50);
    EXPECT_EQ(askedBack, 1);
    EXPECT_FALSE(kept.has_value());
    EXPECT_EQ(budget.inUse(), 50);
}
