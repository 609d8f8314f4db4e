#pragma once

#include "PictureSizeLimit.h"

#include <QMutex>
#include <QWaitCondition>
#include <QtGlobal>

#include <functional>
#include <map>
#include <optional>

// How much the whole process decodes at once. A picture within the size limit can still cost over
// a gigabyte while it decodes, and imports decode one picture per core: every decode first takes
// its share from a budget and waits, in turn, until it is free. A share larger than the whole
// budget runs alone. This one counts the declared pixels of Qt's readers (JPEG, PNG, WebP...) in
// this process; HeifDecoderBudget counts the memory ceilings of the HEIF decoder processes.
// Safe on any thread.
class DecodeBudget
{
public:
    // One picture at the size limit, or many ordinary photos side by side.
    static constexpr qint64 defaultCapacity = PictureSizeLimit::maximumPixels;

    explicit DecodeBudget(qint64 capacity = defaultCapacity);

    // The process-wide budget (a test may put another in its place through Shared).
    static DecodeBudget *shared();

    // A share held until it is destroyed. A decode nested in another on the same thread (a
    // reader that calls another reader) holds nothing more.
    class Ticket
    {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept;
        Ticket &operator=(Ticket &&other) noexcept;
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        ~Ticket();

        qint64 amount() const { return m_amount; }

    private:
        friend class DecodeBudget;
        Ticket(DecodeBudget *budget, qint64 amount);
        void release();

        DecodeBudget *m_budget = nullptr;
        qint64 m_amount = 0;
        quint64 m_givesBack = 0; // its entry among the shares given back when asked
    };

    // Waits until `amount` (at most the whole budget) is free and it is this caller's turn;
    // callers are served in the order they came. Unknown amounts (0 or less) take the whole budget.
    [[nodiscard]] Ticket acquire(qint64 amount);

    // A share for what gives it back when asked (a process kept between pictures): taken only
    // when it is free and no caller waits, else none. A caller that cannot be served at once
    // first calls `giveBack` of every such share (on its own thread, outside the budget's lock),
    // which ends the holding soon. An amount of 0 or less holds nothing. Not counted as this
    // thread's share.
    [[nodiscard]] std::optional<Ticket> tryAcquireReturnable(qint64 amount, std::function<void()> giveBack);

    qint64 capacity() const { return m_capacity; }
    qint64 inUse() const;
    // How many callers wait for their turn.
    int waiting() const;

private:
    void release(qint64 amount, quint64 givesBack);

    const qint64 m_capacity;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    qint64 m_inUse = 0;
    quint64 m_nextTurn = 0;
    quint64 m_serving = 0;
    std::map<quint64, std::function<void()>> m_giveBack;
    quint64 m_nextGiveBack = 1;
};
