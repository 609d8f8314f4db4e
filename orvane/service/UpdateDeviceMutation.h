/*
 * Declares the UpdateDevice mutation, which takes its variables, their declarations and their JSON
 * from DeviceMutationVariables, shared with the check-in. Its answer's device type derives from
 * the check-in's and inherits its constructors and accessors. Code that reads a check-in answer
 * therefore reads this one too; only the root field name, updateDevice, differs.
 */
#pragma once

#include "CheckinDeviceMutation.h"

// The device update: a new push token or a changed settings snapshot. Same variables and answer
// as the check-in.
class UpdateDeviceMutation final : public GraphQLOperation, public DeviceMutationVariables
{
public:
    struct Data : GraphQLObject
    {
        // typename "Device": the same fields as the check-in's answer.
        struct UpdateDevice : CheckinDeviceMutation::Data::CheckinDevice
        {
            using CheckinDevice::CheckinDevice;
        };

        // typename "RootMutationType"
        using GraphQLObject::GraphQLObject;
        // Starts from a map stamped with the first of possibleTypes(), then stores the device, or
        // leaves it unset when none is given.
        explicit Data(const std::optional<UpdateDevice> &updateDevice = {})
            : GraphQLObject(typedMap(possibleTypes().constFirst()))
        {
            setUpdateDevice(updateDevice);
        }

        std::optional<UpdateDevice> updateDevice() const { return object<UpdateDevice>(QStringLiteral("updateDevice")); }
        void setUpdateDevice(const std::optional<UpdateDevice> &v) { set(QStringLiteral("updateDevice"), v); }

        static const QStringList &possibleTypes() { return typeNames<"RootMutationType">(); }
        static const GraphQLFields &fields();
    };

    // Taken by value and moved into the base, so the mutation holds its own set of variables.
    explicit UpdateDeviceMutation(DeviceMutationVariables variables = {}) : DeviceMutationVariables(std::move(variables)) {}

    Kind kind() const override { return Kind::Mutation; }
    QString operationName() const override { return QStringLiteral("UpdateDevice"); }
    // declarations() and toJson() both come from DeviceMutationVariables, so the declared names
    // and the keys sent are kept in one place.
    GraphQLVariables declaredVariables() const override { return declarations(); }
    std::optional<QJsonObject> variables() const override { return toJson(); }
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "UpdateDeviceMutation"; }
};
