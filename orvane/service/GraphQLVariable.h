#pragma once

#include <QList>
#include <QString>

// A variable that an operation declares: its name and its GraphQL type ("String", "[ID]").
struct GraphQLVariable
{
    QString name;
    QString type;
};

using GraphQLVariables = QList<GraphQLVariable>;
