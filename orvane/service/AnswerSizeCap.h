#pragma once

#include <QString>
#include <QtGlobal>

class QNetworkReply;

// Bounds what an answer may cost: a reply whose announced or received length passes the cap is
// aborted at once, and its answer counts as malformed. A JSON answer of the service is a few
// kilobytes, a picture some megabytes; an endless one must not fill the memory or the disk.
namespace AnswerSizeCap {

constexpr qint64 graphQLBytes = 8LL * 1024 * 1024;
constexpr qint64 configurationBytes = 64LL * 1024;
constexpr qint64 pictureBytes = 256LL * 1024 * 1024; // far above any photo's file
constexpr qint64 viewImageBytes = 32LL * 1024 * 1024; // the views load thumbnails, held in memory

// Watches the reply (GUI thread, before anything else connects to it): the reply ends as soon as
// its announced length or the bytes that arrived pass `maximumBytes`.
void watch(QNetworkReply *reply, qint64 maximumBytes);

// A reader that takes the bytes as they come says how many it took, so that they still count.
void taken(QNetworkReply *reply, qint64 bytes);

// Whether the reply was cut off by its cap, with the failure text to report for it.
bool exceeded(const QNetworkReply *reply);
QString failureText(qint64 maximumBytes);

} // namespace AnswerSizeCap
