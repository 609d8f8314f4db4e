#include "CheckinDeviceMutation.h"

QString CheckinDeviceMutation::operationDefinition() const
{
    return QStringLiteral(R"(mutation CheckinDevice($uid: String, $appVer: String, $appBuild: Float, $deviceModel: String, $osName: String, $osVer: String, $lang: String, $prefLang: String, $screens: [String], $distr: Int, $apnsToken: String, $preferences: PreferencesInput) {
  checkinDevice(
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

const GraphQLFields &CheckinDeviceMutation::Data::CheckinDevice::fields()
{
    using T = GraphQLField::Type;
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("id"), T::String),
        GraphQLField::scalar(QStringLiteral("token"), T::String),
        GraphQLField::scalar(QStringLiteral("nvAvl"), T::Boolean),
        GraphQLField::scalar(QStringLiteral("rs"), T::Boolean),
    };
    return f;
}

const GraphQLFields &CheckinDeviceMutation::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::object(QStringLiteral("checkinDevice"), CheckinDevice::fields())};
    return f;
}
