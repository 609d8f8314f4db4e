// orvane-heif-decoder: decodes HEIF and AVIF pictures for Orvane, each in a process of its own,
// its memory, time and system calls bounded (DecoderWorker, DecoderSandbox), forked from this one
// with the codecs loaded (DecoderForkServer). Orvane starts it with its socket as descriptor 3;
// it is not meant to be run by hand.
#include "AllocationWatch.h"
#include "DecodeJob.h"
#include "DecoderForkServer.h"
#include "HeifPictureDecoder.h"

#include <cstdio>

int main(int argc, char **argv)
{
    constexpr int socket = 3;
    if (!DecoderWorker::isControlSocket(socket)) {
        fputs("orvane-heif-decoder decodes pictures for orvane, which starts it; it is not run by hand.\n", stderr);
        return 2;
    }
    HeifPictureDecoder::prepare();
    return DecoderForkServer::serve(socket, DecodeJob::run, AllocationWatch::refused, DecoderWorker::settingsFrom(argc, argv));
}
