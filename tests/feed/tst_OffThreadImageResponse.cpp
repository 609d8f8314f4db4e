#include "QtPrinters.h"
#include "TestUtil.h"

#include "OffThreadImageResponse.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// A response whose decode only counts that it ran.
class CountedResponse final : public OffThreadImageResponse
{
public:
    explicit CountedResponse(std::atomic<int> *decodes)
    {
        connect(this, &QQuickImageResponse::finished, this, [this] { done = true; });
        decodeOffThread([decodes](QString *) {
            ++*decodes;
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::red);
            return image;
        });
    }

    bool done = false;
};

// Every thread of the decoding pool busy until let go, as slow decodes hold them.
class HeldPool
{
public:
    HeldPool()
        : m_threads(OffThreadImageResponse::pool()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            OffThreadImageResponse::pool()->start([this] {
                m_started.release();
                m_letGo.acquire();
            });
        }
        m_started.acquire(m_threads);
    }
    ~HeldPool() { letGo(); }

    void letGo()
    {
        m_letGo.release(m_threads - m_released);
        m_released = m_threads;
    }

private:
    const int m_threads;
    int m_released = 0;
    QSemaphore m_started;
    QSemaphore m_letGo;
};

using Responses = std::vector<std::unique_ptr<CountedResponse>>;

bool allDone(const Responses &responses)
{
    return std::all_of(responses.begin(), responses.end(), [](const auto &r) { return !r || r->done; });
}

} // namespace

// Pictures the views stop asking for while every decoding thread is busy (scrolled past, a
// popover closed) are never decoded: cancelled ones finish at once, deleted ones are dropped;
// the one still wanted decodes once a thread is free.
TEST(OffThreadImageResponse, ARequestGoneBeforeItsDecodeStartsIsNeverDecoded)
{
    std::atomic<int> decodes = 0;
    Responses cancelled, deleted;
    std::unique_ptr<CountedResponse> wanted;
    {
        HeldPool held;
        for (int i = 0; i < 100; ++i) {
            cancelled.push_back(std::make_unique<CountedResponse>(&decodes));
            deleted.push_back(std::make_unique<CountedResponse>(&decodes));
        }
        wanted = std::make_unique<CountedResponse>(&decodes);
        for (auto &r : cancelled)
            r->cancel();
        deleted.clear();
        EXPECT_TRUE(waitUntil([&] { return allDone(cancelled); })) << "cancelled ones finish while the pool is held";
        for (const auto &r : cancelled)
            EXPECT_FALSE(r->errorString().isEmpty());
        EXPECT_FALSE(wanted->done);
    }
    ASSERT_TRUE(waitUntil([&] { return wanted->done; }));
    OffThreadImageResponse::pool()->waitForDone();
    EXPECT_EQ(decodes, 1);
    EXPECT_TRUE(wanted->errorString().isEmpty());
}

// While the pool is held, requests past the bound fail at once with the reason and hold nothing;
// the ones within it wait and decode once the pool is free.
TEST(OffThreadImageResponse, RequestsPastTheBoundFailAtOnce)
{
    std::atomic<int> decodes = 0;
    constexpr int excess = 10;
    Responses waiting, refused;
    {
        HeldPool held;
        for (int i = 0; i < OffThreadImageResponse::maximumWaiting; ++i)
            waiting.push_back(std::make_unique<CountedResponse>(&decodes));
        for (int i = 0; i < excess; ++i)
            refused.push_back(std::make_unique<CountedResponse>(&decodes));
        ASSERT_TRUE(waitUntil([&] { return allDone(refused); })) << "the excess fails while the pool is held";
        for (const auto &r : refused)
            EXPECT_TRUE(r->errorString().contains(u"waiting to be decoded")) << r->errorString().toStdString();
        EXPECT_FALSE(std::any_of(waiting.begin(), waiting.end(), [](const auto &r) { return r->done; }));
    }
    ASSERT_TRUE(waitUntil([&] { return allDone(waiting); }));
    OffThreadImageResponse::pool()->waitForDone();
    EXPECT_EQ(decodes, OffThreadImageResponse::maximumWaiting);
    for (const auto &r : waiting)
        EXPECT_TRUE(r->errorString().isEmpty());
}
