// A request line to the running instance, read as it reads the first line a later launch sends
// (at most its size limit), and the answer line that launch reads back.
#include "FuzzInput.h"

#include "SingleInstance.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const qsizetype end = bytes.indexOf('\n');
    const QByteArray line = bytes.left(std::min<qsizetype>(end < 0 ? bytes.size() : end + 1, SingleInstance::maxRequestBytes + 1));
    const auto request = SingleInstance::parse(line);
    if (request && !request->reopen) {
        // A payload handed on is one a later launch can send again.
        const QJsonObject again{{QStringLiteral("push"), QJsonObject::fromVariantMap(request->push)}};
        if (!SingleInstance::parse(QJsonDocument(again).toJson(QJsonDocument::Compact)))
            __builtin_trap();
    }
    (void)SingleInstance::readAnswer(bytes.mid(line.size()));
    return 0;
}
