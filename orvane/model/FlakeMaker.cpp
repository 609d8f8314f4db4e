/*
 * Builds time-ordered identifiers from a clock reading, a sequence number within each millisecond
 * and an instance number. nextID keeps the last time and sequence, so each call gives a larger
 * value than the one before.
 */
#include "FlakeMaker.h"

#include "Clock.h"

FlakeMaker::FlakeMaker(quint32 instanceNumber)
    : m_instanceNumber(quint16(instanceNumber % (1u << instanceBits)))
{
}

qint64 FlakeMaker::nextID()
{
    qint64 t = Clock::shared()->nowMs() - epochMs;
    if (m_lastGenerateTime < t) {
        m_lastGenerateTime = t;
        m_sequenceNumber = 0;
    } else {
        // The same millisecond, or the clock went back: go on from the later time.
        t = m_lastGenerateTime;
        // After 4096 identifiers in one millisecond, the time moves one millisecond ahead and the
        // sequence starts again: sequence 4095 at t is followed by 0 at t+1.
        if (++m_sequenceNumber == (1u << sequenceBits)) {
            m_sequenceNumber = 0;
            m_lastGenerateTime = ++t;
        }
    }
    return compose(t, m_sequenceNumber, m_instanceNumber);
}

qint64 FlakeMaker::compose(qint64 timestamp, quint16 sequence, quint16 instance)
{
    const quint64 bits = (quint64(timestamp) << (sequenceBits + instanceBits))
        | (quint64(sequence & 0xFFF) << instanceBits) | quint64(instance & 0x3FF);
    return qint64(bits);
}

bool FlakeMaker::operator==(const FlakeMaker &other) const
{
    return m_instanceNumber == other.m_instanceNumber && m_lastGenerateTime == other.m_lastGenerateTime
        && m_sequenceNumber == other.m_sequenceNumber;
}
