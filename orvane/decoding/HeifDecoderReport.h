#pragma once

#include "DecoderProtocol.h"
#include "HeifDecoderLimits.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// What a decoder process said about one picture (the records of DecoderProtocol, as they came),
// and how it ended if it did: whether the pixels are there, and if not, why.
class HeifDecoderReport
{
public:
    enum class Outcome {
        Decoded,          // the pixels are in the pixel memory, as the picture record says
        StoppedAtCeiling, // refused memory: it met its address-space ceiling
        OutOfCpuTime,
        PastDeadline, // no answer in time: the program ended it
        Died,         // ended by a signal not of its limits
        Unreadable, // libheif refused the picture; the text says why
        NoAnswer,   // ended without a word
        SaidTooMuch, // more than an answer: the program ended it
    };

    // `size` and `pixelBytes`: what the picture was asked for, which a picture record must keep
    // to. `endedStatus`: the process's wait status when it ended before or with its answer;
    // `cpuTimeUsedUp`: it had used its CPU time then (a SIGKILL is then its hard CPU limit's).
    static HeifDecoderReport parse(const QList<QByteArray> &messages, std::optional<int> endedStatus, const QSize &size,
                                   quint64 pixelBytes, bool cpuTimeUsedUp = false);
    // Of a picture whose answer did not come in time.
    static HeifDecoderReport unanswered();
    // Of a picture whose process said more than an answer.
    static HeifDecoderReport saidTooMuch();

    Outcome outcome() const { return m_outcome; }
    // Of a decoded picture.
    const DecoderProtocol::Record &picture() const { return m_picture; }
    // Whether the process goes on to take the next picture.
    bool processGoesOn() const { return m_goesOn; }
    // Why there are no pixels, for the log and the caller.
    QString reason(const HeifDecoderLimits &limits) const;

private:
    Outcome m_outcome = Outcome::NoAnswer;
    DecoderProtocol::Record m_picture;
    bool m_goesOn = false;
    QString m_text;
    int m_signal = 0;
};
