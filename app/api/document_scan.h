#pragma once
// A light reading of a GraphQL document: its top-level definitions and the named fragments it
// spreads. Enough to assemble what is sent; the documents themselves are validated elsewhere.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vl::api {

enum class DefinitionKind { Query, Mutation, Subscription, Fragment };

struct ScannedDefinition {
    DefinitionKind kind = DefinitionKind::Query;
    QString name;  // empty for an anonymous operation

    bool operator==(const ScannedDefinition&) const = default;
};

struct ScannedDocument {
    QList<ScannedDefinition> definitions;
    QStringList spreads;  // fragment names spread anywhere in the text, first appearance order, each once
    bool wellFormed = true;  // false for an unterminated string or unbalanced braces
};

// Skips comments, strings and block strings; `... on Type` and `... {` are inline fragments,
// not spreads. Keywords count as definitions only outside braces and parentheses.
ScannedDocument scanDocument(QStringView text);

} // namespace vl::api
