#pragma once
// For tests that run the client's own GraphQL documents through the school's engine: the schema
// and the documents with the fragments they spread. Needs VL_SCHEMA_FILE and VL_OPERATIONS_DIR.
#include "common/graphql/schema.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace vl::dev::apitest {

inline QString readText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The client's document of `operation` with the fragments it spreads, transitively.
inline QString clientDocument(const QString& operation) {
    const QString dir = QStringLiteral(VL_OPERATIONS_DIR);
    QString document = readText(dir + "/" + operation + ".graphql");
    static const QRegularExpression spread(QStringLiteral(R"(\.\.\.([A-Za-z_][A-Za-z0-9_]*))"));
    QSet<QString> added;
    for (bool grew = true; grew;) {
        grew = false;
        for (const QRegularExpressionMatch& m : spread.globalMatch(document)) {
            const QString name = m.captured(1);
            if (added.contains(name)) continue;
            added.insert(name);
            document += "\n" + readText(dir + "/fragments/" + name + ".graphql");
            grew = true;
            break;
        }
    }
    return document;
}

inline std::shared_ptr<const gql::Schema> loadSchoolSchema() {
    const gql::SchemaResult result = gql::Schema::fromSdl(readText(QStringLiteral(VL_SCHEMA_FILE)));
    EXPECT_TRUE(result.ok());
    return result.schema;
}

} // namespace vl::dev::apitest
