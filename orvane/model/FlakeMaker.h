#pragma once

#include <QHashFunctions>
#include <QtGlobal>

// Makes 64-bit identifiers that grow with time: bits 22-63 hold milliseconds since
// 2018-03-01 00:00:00 UTC, bits 10-21 a sequence for identifiers of the same millisecond and bits
// 0-9 the generator's instance number. One generator's identifiers strictly increase, also when
// the clock goes back: it then continues from its last time, a millisecond ahead every 4096
// identifiers. Not for use from two threads at once. Time comes from Clock::shared().
class FlakeMaker
{
public:
    static constexpr qint64 epochMs = 1'519'862'400'000; // 2018-03-01 00:00:00 UTC
    static constexpr int sequenceBits = 12;
    static constexpr int instanceBits = 10;

    explicit FlakeMaker(quint32 instanceNumber); // taken modulo 1024
    virtual ~FlakeMaker() = default;

    qint64 nextID();

    qint64 lastGenerateTime() const { return m_lastGenerateTime; }
    quint16 instanceNumber() const { return m_instanceNumber; }
    quint16 sequenceNumber() const { return m_sequenceNumber; }

    // The identifier of the given parts (computed in unsigned arithmetic).
    static qint64 compose(qint64 timestamp, quint16 sequence, quint16 instance);

    bool operator==(const FlakeMaker &other) const;
    // From the instance number alone: equal generators share it, and it never changes.
    friend size_t qHash(const FlakeMaker &maker, size_t seed = 0) noexcept
    {
        return qHash(maker.m_instanceNumber, seed);
    }

private:
    qint64 m_lastGenerateTime = 0;
    quint16 m_instanceNumber;
    quint16 m_sequenceNumber = 0;
};
