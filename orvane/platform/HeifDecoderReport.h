#pragma once

#include "DecoderProtocol.h"
#include "HeifDecoderLimits.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <optional>

// What the decoder process said about one picture, read from its answer pipe once the pipe
// ended (the records of DecoderProtocol): whether the pixels are there, and if not, why.
class HeifDecoderReport
{
public:
    enum class Outcome {
        Decoded,          // the pixels are in the pixel memory, as the picture record says
        StoppedAtCeiling, // refused memory: it met its address-space ceiling
        OutOfCpuTime,
        PastDeadline,
        Died,             // ended by a signal not of its limits
        Unreadable,       // libheif refused the picture; the text says why
        NoAnswer,         // ended without a word, or the decoder process itself went
    };

    // `size` and `pixelBytes`: what the picture was asked for, which a picture record must keep to.
    static HeifDecoderReport parse(QByteArrayView answer, const QSize &size, quint64 pixelBytes);
    // Of a picture whose answer did not come in time.
    static HeifDecoderReport unanswered();

    Outcome outcome() const { return m_outcome; }
    // Of a decoded picture.
    const DecoderProtocol::Record &picture() const { return m_picture; }
    // Why there are no pixels, for the log and the caller ("could not be read: ...").
    QString reason(const HeifDecoderLimits &limits) const;

private:
    Outcome m_outcome = Outcome::NoAnswer;
    DecoderProtocol::Record m_picture;
    QString m_text;
    int m_signal = 0;
};
