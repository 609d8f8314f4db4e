#pragma once

#include <QList>
#include <optional>

// A first-in, first-out list with no limit.
template <typename T>
struct Queue
{
    QList<T> elements; // oldest first

    void enqueue(T element) { elements.append(std::move(element)); }

    // The oldest element, taken out; none when the queue is empty.
    std::optional<T> dequeue()
    {
        if (elements.isEmpty())
            return std::nullopt;
        return elements.takeFirst();
    }

    bool isEmpty() const { return elements.isEmpty(); }
};
