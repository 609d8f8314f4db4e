// orvane-heif-decoder: decodes HEIF and AVIF pictures for Orvane, each in a process of its own
// with its memory, time and system calls bounded (DecoderServer, DecoderChild). Orvane starts it
// with its socket as descriptor 3; it is not meant to be run by hand.
#include "AllocationWatch.h"
#include "DecodeJob.h"
#include "DecoderServer.h"
#include "HeifPictureDecoder.h"

#include <cstdio>

int main()
{
    constexpr int control = 3;
    if (!DecoderServer::isControlSocket(control)) {
        fputs("orvane-heif-decoder decodes pictures for orvane, which starts it; it is not run by hand.\n", stderr);
        return 2;
    }
    HeifPictureDecoder::prepare();
    return DecoderServer::serve(control, DecodeJob::run, AllocationWatch::refused);
}
