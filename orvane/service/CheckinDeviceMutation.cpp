/*
 * Builds the check-in mutation's field selections once, in function-local statics: the device's
 * typename, id, token and two flags, nested under checkinDevice.
 */
#include "CheckinDeviceMutation.h"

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
