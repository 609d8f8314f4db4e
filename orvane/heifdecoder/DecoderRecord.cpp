/*
 * Packs a record and its text, cut to maxTextBytes, into one buffer and sends it in a single send,
 * so the reader gets the whole record or nothing.
 */
#include "DecoderRecord.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace DecoderRecord {

bool write(int fd, DecoderProtocol::Record record, const char *text, size_t textBytes)
{
    char buffer[sizeof(DecoderProtocol::Record) + DecoderProtocol::maxTextBytes];
    record.textBytes = uint32_t(text ? (textBytes < DecoderProtocol::maxTextBytes ? textBytes : DecoderProtocol::maxTextBytes) : 0);
    memcpy(buffer, &record, sizeof record);
    if (record.textBytes)
        memcpy(buffer + sizeof record, text, record.textBytes);
    const size_t total = sizeof record + record.textBytes;
    ssize_t written;
    do {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE.
        written = ::send(fd, buffer, total, MSG_NOSIGNAL); // one message
    } while (written < 0 && errno == EINTR);
    return written == ssize_t(total);
}

} // namespace DecoderRecord
