// Cross-check against the reference implementation (graphql-js, run by node): the same documents
// must give the same syntax tree, our printed output must mean the same to graphql-js, and the
// validation verdicts must agree. Skipped, saying so, when node or the package is missing.
#include "common/graphql/parser.h"
#include "common/graphql/printer.h"
#include "common/graphql/schema.h"
#include "common/graphql/testing/test_schema.h"
#include "common/graphql/validation.h"
#include "common/testing/qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace vl::gql;

// Maps a Value to the JSON form that is compared with the reference script's answer. Each kind is
// tagged, so Int "1", String "1" and enum ONE differ, and numbers stay as source text. Object
// fields become [name, value] pairs in an array, since a QJsonObject would sort its keys and merge
// repeated names.
QJsonValue valueShape(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Variable: return QJsonObject{{"var", v.text}};
    case Value::Kind::Int: return QJsonObject{{"int", v.text}};
    case Value::Kind::Float: return QJsonObject{{"float", v.text}};
    case Value::Kind::String: return QJsonObject{{"string", v.text}};
    case Value::Kind::Boolean: return v.boolean;
    case Value::Kind::Null: return QJsonValue::Null;
    case Value::Kind::Enum: return QJsonObject{{"enum", v.text}};
    case Value::Kind::List: {
        QJsonArray items;
        for (const Value& item : v.items)
            items.append(valueShape(item));
        return items;
    }
    case Value::Kind::Object: {
        QJsonArray fields;
        for (const ObjectField& f : v.fields)
            fields.append(QJsonArray{f.name, valueShape(f.value)});
        return QJsonObject{{"object", fields}};
    }
    }
    // Reached only for a kind outside the enum; a default QJsonValue is null.
    return {};
}

// An array of name/value objects keeps argument order and repeated names, as in the duplicate id
// argument among the documents.
QJsonArray argumentsShape(const std::vector<Argument>& arguments) {
    QJsonArray out;
    for (const Argument& a : arguments)
        out.append(QJsonObject{{"name", a.name}, {"value", valueShape(a.value)}});
    return out;
}

QJsonArray directivesShape(const std::vector<Directive>& directives) {
    QJsonArray out;
    // Directives keep their order and repeats, the same as arguments.
    for (const Directive& d : directives)
        out.append(QJsonObject{{"name", d.name}, {"arguments", argumentsShape(d.arguments)}});
    return out;
}

// Empty means absent here, so a missing alias, operation name or type condition is compared as
// JSON null.
QJsonValue nameOrNull(const QString& name) { return name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name); }

// Recurses into fields and inline fragments; a fragment spread records only its name and
// directives.
QJsonArray selectionsShape(const SelectionSet& set) {
    QJsonArray out;
    for (const Selection& s : set.selections) {
        switch (s.kind) {
        case Selection::Kind::Field:
            out.append(QJsonObject{{"field", s.name}, {"alias", nameOrNull(s.alias)}, {"arguments", argumentsShape(s.arguments)},
                                   {"directives", directivesShape(s.directives)}, {"selections", selectionsShape(s.selectionSet)}});
            break;
        case Selection::Kind::FragmentSpread:
            out.append(QJsonObject{{"spread", s.name}, {"directives", directivesShape(s.directives)}});
            break;
        case Selection::Kind::InlineFragment:
            out.append(QJsonObject{{"inline", nameOrNull(s.typeCondition)}, {"directives", directivesShape(s.directives)},
                                   {"selections", selectionsShape(s.selectionSet)}});
            break;
        }
    }
    return out;
}

// Operations and fragments go into separate arrays, each in source order, so how they interleave
// in the text is not compared. Variable types are compared by their printed text, and a missing
// default is compared as null.
QJsonObject documentShape(const Document& doc) {
    QJsonArray operations;
    for (const OperationDefinition& op : doc.operations) {
        QJsonArray variables;
        for (const VariableDefinition& v : op.variables)
            variables.append(QJsonObject{{"name", v.name}, {"type", v.type.toString()},
                                         {"default", v.defaultValue ? valueShape(*v.defaultValue) : QJsonValue(QJsonValue::Null)},
                                         {"directives", directivesShape(v.directives)}});
        operations.append(QJsonObject{{"operation", operationTypeName(op.type)}, {"name", nameOrNull(op.name)},
                                      {"variables", variables}, {"directives", directivesShape(op.directives)},
                                      {"selections", selectionsShape(op.selectionSet)}});
    }
    QJsonArray fragments;
    for (const FragmentDefinition& f : doc.fragments)
        fragments.append(QJsonObject{{"name", f.name}, {"typeCondition", f.typeCondition},
                                     {"directives", directivesShape(f.directives)}, {"selections", selectionsShape(f.selectionSet)}});
    return QJsonObject{{"operations", operations}, {"fragments", fragments}};
}

// Runs the reference script; empty with a reason in `skip` when it cannot run here.
QJsonArray referenceAnswers(const QStringList& documents, QString& skip) {
    // node is looked up on the PATH; VL_GRAPHQL_JS_DIR gives the graphql package directory.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        skip = QStringLiteral("node is not installed: the cross-check against graphql-js did not run");
        return {};
    }
    const QString package = QStringLiteral(VL_GRAPHQL_JS_DIR);
    if (!QFileInfo::exists(package + QStringLiteral("/package.json"))) {
        skip = QStringLiteral("the graphql package is missing at %1: the cross-check did not run").arg(package);
        return {};
    }
    QProcess process;
    // The script gets the package directory as an argument and one compact JSON request on
    // standard input, holding the schema SDL and every document.
    process.start(node, {QStringLiteral(VL_GRAPHQL_TESTDATA_DIR "/graphql_js_shapes.mjs"), package});
    const QJsonObject request{{"schema", vl::gql::testing::testSchemaSdl()}, {"documents", QJsonArray::fromStringList(documents)}};
    process.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Closing the write channel ends standard input, so the script can see the whole request.
    process.closeWriteChannel();
    // These checks are non-fatal: after a timeout (120000 ms) or a nonzero exit the output is
    // still parsed, and an unreadable reply becomes an empty array that fails the caller's size
    // check.
    EXPECT_TRUE(process.waitForFinished(120'000));
    // Standard error from the script is shown when it exits with a failure.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

// Inputs are grouped by expected outcome and cover escapes, block strings, surrogates, defaults,
// directives on variables, and fragments defined after use.
const char* const kDocuments[] = {
    "{ me { id } }",
    "query ClassroomMe { me { ...ViewerFields } signedOutReason }\n"
    "fragment ViewerFields on Viewer { id fullName givenName kind roles school { code name logoUrl } }",
    "query ClassroomSession($id: ID!, $feed: Boolean = false) @cached(ttl: 30) {\n"
    "  s: classSession(id: $id) { id title teacher { ...P } students(first: 5) { ...P }\n"
    "    feed @include(if: $feed) { __typename ... on RoomPerson { ...P } ... on ChatMessage { text sentAt } } }\n"
    "}\nfragment P on RoomPerson { id fullName gender }",
    "mutation ClassroomLogin($input: LoginInput! = {username: \"an\", password: \"p\\\"w\\\\\", device: {label: \"Máy của An 😀\", "
    "platform: MACOS}}) { login(input: $input) { status viewer { id kind } } }",
    "query Q($ids: [ID!]! = [\"1\", 2], $f: Float = -1.5e-3, $n: Int = null) { sessions(ids: $ids) { id } "
    "echo(ratio: $f, count: $n, flag: true, time: {at: [1, {x: null}], s: \"\"}) }",
    "{ a: echo(time: \"\"\"\n    block\n      string \\\"\"\" with \"quotes\"\n  \"\"\") b: echo(time: \"tab\\tnl\\nctl\\u0001\") }",
    "query { ... @skip(if: false) { me { id } } ... on Query { signedOutReason } }",
    "fragment Later on Query { signedOutReason } query UsesLater { ...Later }",
    "query V($v: Int @deprecated) { echo(count: $v) }",
    "# comment only line\n{ me { id, fullName, }, }",
    // Rejected by both parsers.
    "{ me { } }",
    "query Q($a: Int = $b) { me { id } }",
    "{ a(x: 01) }",
    "{ a(x: \"\\uD800\") }",
    "fragment on on Query { me { id } }",
    "{ a(x: 1.) }",
    // Parse, then fail validation in both.
    "{ me { nickname } }",
    "query Q($id: ID) { classSession(id: $id) { id } }",
    "query Q { classSession(id: $id) { id } }",
    "query Q($id: ID!) { me { id } }",
    "{ ...A } fragment A on Query { ...B } fragment B on Query { ...A }",
    "{ me { ...P } } fragment P on RoomPerson { fullName }",
    "{ me @include { id } }",
    "{ me @skip(if: true) @skip(if: true) { id } }",
    "query A { me { id } } query A { signedOutReason }",
    "{ me { id } } query B { signedOutReason }",
    "{ search(text: \"x\", kinds: [ROBOT]) { __typename } }",
    "mutation M { login(input: {username: \"u\"}) { status } }",
    "{ echo(count: 3000000000) }",
    "{ me { n: fullName n: givenName } }",
    "{ signedOutReason { x } }",
    "{ me }",
    "{ me { id } } fragment Unused on Query { signedOutReason }",
    "{ ... on Boolean { x } }",
    "{ classSession(id: \"1\", id: \"2\") { id } }",
    // Valid in both.
    "{ search(text: \"x\", kinds: TEACHER, limit: 3) { ... on Node { id } ... on RoomPerson { v: fullName } ... on ChatMessage { v: text } } }",
    "query Q($id: ID = \"1\") { classSession(id: $id) { id } }",
    "{ node(id: 7) { ... on FeedItem { __typename } ... on ClassSession { feed { ... on Node { id } } } } }",
};

TEST(GraphqlJsCrossCheck, SyntaxTreesPrintedFormsAndVerdictsAgree) {
    // The schema is built first, since validation verdicts are compared against it.
    const SchemaResult built = Schema::fromSdl(vl::gql::testing::testSchemaSdl());
    ASSERT_TRUE(built.ok());

    // Each document, then our pretty and compact prints of it (when it parses).
    QStringList documents;
    std::vector<std::optional<Document>> ours;
    for (const char* text : kDocuments) {
        ParseResult<Document> parsed = parseDocument(QString::fromUtf8(text));
        documents << QString::fromUtf8(text);
        if (parsed.ok()) {
            documents << print(*parsed.value, PrintStyle::Pretty) << print(*parsed.value, PrintStyle::Compact);
            // The tree is moved out only after both prints have been taken from it.
            ours.push_back(std::move(parsed.value));
        } else {
            ours.push_back(std::nullopt);
        }
    }
    QString skip;
    const QJsonArray answers = referenceAnswers(documents, skip);
    // The reason is also printed to standard output, so a skipped cross-check stands out in the
    // log.
    if (!skip.isEmpty()) {
        std::cout << "[  SKIPPED ] " << skip.toStdString() << std::endl;
        GTEST_SKIP() << skip.toStdString();
    }
    // next below walks this same layout, so any difference in count would pair answers with the
    // wrong document.
    ASSERT_EQ(answers.size(), documents.size());

    qsizetype next = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // Failures name the source document.
        SCOPED_TRACE(kDocuments[i]);
        // This is the source's own answer; when the source parsed, the answers for its two prints
        // follow it.
        const QJsonObject reference = answers.at(next++).toObject();
        // Both parsers must accept or both must reject; only documents that both accept go on to
        // the tree, print and validation checks.
        ASSERT_EQ(reference.value("ok").toBool(), ours[i].has_value()) << reference.value("error").toString().toStdString();
        if (!ours[i])
            continue;
        const QJsonObject shape = documentShape(*ours[i]);
        EXPECT_EQ(reference.value("shape").toObject(), shape)
            << "graphql-js: " << QJsonDocument(reference.value("shape").toObject()).toJson().toStdString()
            << "\nours: " << QJsonDocument(shape).toJson().toStdString();
        // graphql-js parses our two printed forms, and each must give the same tree as our parse
        // of the source, so printing loses nothing.
        for (const char* style : {"pretty", "compact"}) {
            SCOPED_TRACE(style);
            const QJsonObject printed = answers.at(next++).toObject();
            // An unparseable print ends the test, since graphql-js must be able to read both of
            // our forms.
            ASSERT_TRUE(printed.value("ok").toBool()) << printed.value("error").toString().toStdString();
            EXPECT_EQ(printed.value("shape").toObject(), shape);
        }
        // graphql-js's own print of the document reads back into the same tree here.
        const ParseResult<Document> reread = parseDocument(reference.value("printed").toString());
        ASSERT_TRUE(reread.ok()) << reread.error.toString().toStdString();
        EXPECT_EQ(documentShape(*reread.value), shape);

        // Only the verdict is compared, not the error count or wording; our messages are collected
        // just for the failure output.
        const std::vector<Error> errors = validate(*built.schema, *ours[i]);
        QStringList mine;
        for (const Error& e : errors)
            mine << e.message;
        EXPECT_EQ(reference.value("valid").toBool(), errors.empty())
            << "graphql-js: " << QJsonDocument(reference.value("errors").toArray()).toJson().toStdString()
            << "ours: " << mine.join(u'\n').toStdString();
    }
}

} // namespace
