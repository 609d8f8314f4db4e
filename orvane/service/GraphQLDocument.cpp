/*
 * Prints a GraphQL operation text by walking the field tree. It writes the header with the
 * variable declarations, then the single root field called with every variable, then the nested
 * selections indented two spaces per level.
 */
#include "GraphQLDocument.h"

#include <QStringList>

namespace {

constexpr qsizetype maxLineLength = 80;

QString indent(int depth)
{
    return QString(depth * 2, u' ');
}

void writeSelection(QString &out, const GraphQLFields &fields, int depth)
{
    for (const GraphQLField &field : fields) {
        out += indent(depth) + field.name;
        // Only object kinds open a braced block; scalars print their name alone, and an object
        // with no fields still prints an empty block.
        if (field.type == GraphQLField::Type::Object || field.type == GraphQLField::Type::ObjectList) {
            out += u" {\n";
            writeSelection(out, field.fields, depth + 1);
            out += indent(depth) + u'}';
        }
        out += u'\n';
    }
}

// The root field with its arguments: on one line while that line (without its indentation) fits,
// else one argument a line.
QString rootCall(const QString &name, const GraphQLVariables &variables)
{
    if (variables.isEmpty())
        return name;
    QStringList arguments;
    for (const GraphQLVariable &variable : variables)
        arguments << variable.name + u": $" + variable.name;
    const QString line = name + u'(' + arguments.join(u", ") + u')';
    // The test ignores indentation: with maxLineLength at 80, an 80-character call stays on one
    // line even though it sits two spaces in.
    if (line.size() <= maxLineLength)
        return line;
    // Arguments go at depth 2 and the closing parenthesis at depth 1, level with the root field it
    // closes.
    return name + u"(\n" + indent(2) + arguments.join(u'\n' + indent(2)) + u'\n' + indent(1) + u')';
}

} // namespace

QString GraphQLDocument::write(const QString &keyword, const QString &operationName,
                               const GraphQLVariables &variables, const GraphQLFields &data)
{
    QString out = keyword + u' ' + operationName;
    if (!variables.isEmpty()) {
        QStringList declarations;
        for (const GraphQLVariable &variable : variables)
            declarations << u'$' + variable.name + u": " + variable.type;
        out += u'(' + declarations.join(u", ") + u')';
    }
    out += u" {\n";
    Q_ASSERT(data.size() == 1);
    const GraphQLField &root = data.front();
    out += indent(1) + rootCall(root.name, variables) + u" {\n";
    writeSelection(out, root.fields, 2);
    out += indent(1) + u"}\n}";
    return out;
}
