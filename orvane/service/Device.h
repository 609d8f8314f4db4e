#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The service's answer to a check-in or a device update. A member that is missing, null or of
// another type leaves its field absent.
class Device
{
public:
    Device() = default;
    // From the answer object's fields: "id", "token", "nvAvl", "rs".
    explicit Device(const QVariantMap &dictionary);

    std::optional<QString> id;
    std::optional<QString> token; // the device token later requests send as their bearer token
    std::optional<bool> nvAvl;    // a new version is available
    std::optional<bool> rs;       // the application may relaunch itself to install it
};
