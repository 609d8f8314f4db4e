/*
 * Writes the three filters into the JSON input object, leaving it to GraphQLEncoding::insert to
 * decide, field by field, what is written.
 */
#include "PhotosFiltersInput.h"

#include "GraphQLEncoding.h"

QJsonObject PhotosFiltersInput::graphQLMap() const
{
    QJsonObject o;
    GraphQLEncoding::insert(o, QStringLiteral("bri"), bri);
    GraphQLEncoding::insert(o, QStringLiteral("orien"), orien);
    GraphQLEncoding::insert(o, QStringLiteral("rez"), rez);
    return o;
}
