#include "UpdateDeviceMutation.h"

QString UpdateDeviceMutation::operationDefinition() const
{
    return QStringLiteral(R"(mutation UpdateDevice($uid: String, $appVer: String, $appBuild: Float, $deviceModel: String, $osName: String, $osVer: String, $lang: String, $prefLang: String, $screens: [String], $distr: Int, $apnsToken: String, $preferences: PreferencesInput) {
  updateDevice(
    uid: $uid
    appVer: $appVer
    appBuild: $appBuild
    deviceModel: $deviceModel
    osName: $osName
    osVer: $osVer
    lang: $lang
    prefLang: $prefLang
    screens: $screens
    distr: $distr
    apnsToken: $apnsToken
    preferences: $preferences
  ) {
    __typename
    id
    token
    nvAvl
    rs
  }
})");
}

const GraphQLFields &UpdateDeviceMutation::Data::fields()
{
    static const GraphQLFields f = {
        GraphQLField::object(QStringLiteral("updateDevice"), CheckinDeviceMutation::Data::CheckinDevice::fields())};
    return f;
}
