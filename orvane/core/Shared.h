#pragma once

#include <memory>

// Holds the one shared instance of a manager: made on first use and kept until the process
// ends. Tests put a fake in its place with replace() and go back to the real one with reset().
template <typename T>
class Shared
{
public:
    template <typename Factory>
    static T *instance(Factory &&make)
    {
        Slot &s = slot();
        if (!s.current) {
            s.owned = make();
            s.current = s.owned.get();
        }
        return s.current;
    }

    static T *instance()
    {
        return instance([] { return std::unique_ptr<T>(new T); });
    }

    static bool exists() { return slot().current != nullptr; }

    // Makes `fake` the shared instance without taking ownership.
    static void replace(T *fake) { slot().current = fake; }

    // Drops the shared instance (and the one made here, if any); the next use makes a new one.
    static void reset()
    {
        Slot &s = slot();
        s.current = nullptr;
        s.owned.reset();
    }

private:
    struct Slot
    {
        std::unique_ptr<T> owned;
        T *current = nullptr;
    };
    static Slot &slot()
    {
        static Slot s;
        return s;
    }
};
