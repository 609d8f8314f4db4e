// The configuration endpoint's answer as the start-up fetch reads it: the first line is the
// Content-Type header, the rest the body. The addresses it names are then judged as the fetch
// judges them before taking one over.
#include "FuzzInput.h"

#include "ConfigurationAnswer.h"
#include "ServiceAddress.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const qsizetype headerEnd = bytes.indexOf('\n');
    (void)ConfigurationAnswer::isJsonContentType(bytes.left(headerEnd < 0 ? 0 : headerEnd));
    const auto answer = ConfigurationAnswer::decode(headerEnd < 0 ? bytes : bytes.mid(headerEnd + 1));
    if (answer && answer->data) {
        if (answer->data->url)
            (void)ServiceAddress::isAcceptableFromService(*answer->data->url);
        if (answer->data->feedurl)
            (void)ServiceAddress::isAcceptableFromService(*answer->data->feedurl);
    }
    return 0;
}
