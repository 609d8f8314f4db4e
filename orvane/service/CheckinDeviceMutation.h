/*
 * Declares the CheckinDevice mutation. Data mirrors the answer as nested GraphQLObject maps whose
 * accessors read and write named entries. The operation takes its variables from the
 * DeviceMutationVariables base. selections() returns Data::fields(), so the fields sent are the
 * ones that list builds.
 */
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
        // typename "Device"
        struct CheckinDevice : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;
            // Starts from a map stamped with the first possible typename and stores each argument
            // through its setter.
            explicit CheckinDevice(const std::optional<QString> &id = {}, const std::optional<QString> &token = {},
                                   std::optional<bool> nvAvl = {}, std::optional<bool> rs = {})
                : GraphQLObject(typedMap(possibleTypes().constFirst()))
            {
                setId(id);
                setToken(token);
                setNvAvl(nvAvl);
                setRs(rs);
            }

            // Each accessor uses the same key that the matching fields() entry names in the .cpp,
            // so renaming one means renaming the other.
            std::optional<QString> id() const { return string(QStringLiteral("id")); }
            void setId(const std::optional<QString> &v) { set(QStringLiteral("id"), v); }
            std::optional<QString> token() const { return string(QStringLiteral("token")); }
            void setToken(const std::optional<QString> &v) { set(QStringLiteral("token"), v); }
            std::optional<bool> nvAvl() const { return flag(QStringLiteral("nvAvl")); }
            void setNvAvl(std::optional<bool> v) { set(QStringLiteral("nvAvl"), v); }
            std::optional<bool> rs() const { return flag(QStringLiteral("rs")); }
            void setRs(std::optional<bool> v) { set(QStringLiteral("rs"), v); }

            // The constructors stamp the map with the first of these names.
            static const QStringList &possibleTypes() { return typeNames<"Device">(); }
            static const GraphQLFields &fields();
        };

        // typename "RootMutationType"
        using GraphQLObject::GraphQLObject;
        explicit Data(const std::optional<CheckinDevice> &checkinDevice = {})
            : GraphQLObject(typedMap(possibleTypes().constFirst()))
        {
            setCheckinDevice(checkinDevice);
        }

        std::optional<CheckinDevice> checkinDevice() const { return object<CheckinDevice>(QStringLiteral("checkinDevice")); }
        void setCheckinDevice(const std::optional<CheckinDevice> &v) { set(QStringLiteral("checkinDevice"), v); }

        static const QStringList &possibleTypes() { return typeNames<"RootMutationType">(); }
        static const GraphQLFields &fields();
    };

    // The variables are moved into the base, whose declarations() and toJson() answer
    // declaredVariables() and variables().
    explicit CheckinDeviceMutation(DeviceMutationVariables variables = {}) : DeviceMutationVariables(std::move(variables)) {}

    Kind kind() const override { return Kind::Mutation; }
    QString operationName() const override { return QStringLiteral("CheckinDevice"); }
    GraphQLVariables declaredVariables() const override { return declarations(); }
    std::optional<QJsonObject> variables() const override { return toJson(); }
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "CheckinDeviceMutation"; }
};
