#pragma once

#include <QUrl>

// Which addresses the updater talks to. The feed and the update files are accepted only as
// absolute https addresses, or http on a loopback host (the fixture service in tests).
namespace UpdateFeedPolicy {

bool isAcceptable(const QUrl &url);

// The service's base address: the environment variable ORVANE_SERVICE_URL when it is acceptable,
// else the build-time default.
QUrl serviceBaseUrl();

// The feed used while no other address is stored: "/appcast.xml" on the service.
QUrl defaultFeedUrl();

} // namespace UpdateFeedPolicy
