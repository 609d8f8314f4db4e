#pragma once

#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace UpdateRequest {

// A GET for the updater: redirects are followed only to addresses the service may hand out (https,
// or plain http only on the base address the user set), and a transfer that stalls for 30 s ends
// with a timeout error.
QNetworkReply *get(QNetworkAccessManager *network, const QUrl &url);

} // namespace UpdateRequest
