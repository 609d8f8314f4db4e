/*
 * Selects for updateDevice the same fields the check-in selects for its device, so both answers
 * decode alike.
 */
#include "UpdateDeviceMutation.h"

const GraphQLFields &UpdateDeviceMutation::Data::fields()
{
    static const GraphQLFields f = {
        GraphQLField::object(QStringLiteral("updateDevice"), CheckinDeviceMutation::Data::CheckinDevice::fields())};
    return f;
}
