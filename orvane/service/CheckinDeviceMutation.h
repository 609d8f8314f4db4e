#pragma once

#include "DeviceMutationVariables.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"

// The device check-in: tells the service about this installation; answers the device's token and
// the two update flags.
class CheckinDeviceMutation final : public GraphQLOperation, public DeviceMutationVariables
{
public:
    struct Data : GraphQLObject
    {
        using GraphQLObject::GraphQLObject;

        // typename "Device"
        struct CheckinDevice : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;
            std::optional<QString> id() const { return string(QStringLiteral("id")); }
            std::optional<QString> token() const { return string(QStringLiteral("token")); }
            std::optional<bool> nvAvl() const { return flag(QStringLiteral("nvAvl")); }
            std::optional<bool> rs() const { return flag(QStringLiteral("rs")); }
            static const GraphQLFields &fields();
        };

        // typename "RootMutationType"
        std::optional<CheckinDevice> checkinDevice() const { return object<CheckinDevice>(QStringLiteral("checkinDevice")); }
        static const GraphQLFields &fields();
    };

    explicit CheckinDeviceMutation(DeviceMutationVariables variables = {}) : DeviceMutationVariables(std::move(variables)) {}

    Kind kind() const override { return Kind::Mutation; }
    QString operationName() const override { return QStringLiteral("CheckinDevice"); }
    GraphQLVariables declaredVariables() const override { return declarations(); }
    std::optional<QJsonObject> variables() const override { return toJson(); }
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "CheckinDeviceMutation"; }
};
