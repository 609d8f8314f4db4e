// A push payload as `orvane --push FILE` and the single-instance socket hand it over: a JSON
// object read into the notification the banner shows.
#include "FuzzInput.h"

#include "Notif.h"
#include "PayloadMember.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(FuzzInput::bytes(data, size));
    if (!document.isObject())
        return 0;
    const Notif notif = Notif::fromPayload(document.object().toVariantMap(),
                                           [](const QString &key) { return key; });
    (void)notif.titleText();
    (void)notif.category();
    if (notif.data)
        (void)PayloadMember::text(*notif.data, QStringLiteral("url"));
    return 0;
}
