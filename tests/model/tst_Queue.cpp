/*
 * Checks that Queue returns values in the order they were enqueued, and that dequeue() on an empty
 * queue gives std::nullopt and leaves it empty.
 */
#include "QtPrinters.h"
#include "Queue.h"

#include <QVariantMap>
#include <gtest/gtest.h>

TEST(Queue, FirstInFirstOut)
{
    Queue<QVariantMap> queue;
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.dequeue(), std::nullopt);
    EXPECT_TRUE(queue.isEmpty());

    for (int i = 1; i <= 3; ++i)
        queue.enqueue({{QStringLiteral("n"), i}});
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(queue.dequeue()->value(QStringLiteral("n")).toInt(), i);
    EXPECT_TRUE(queue.isEmpty());
}
