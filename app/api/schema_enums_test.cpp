/*
 * Checks the generated enum table against the schema file and the text conversions of the
 * generated enums. The first test finds every enum block in the schema with a regex and compares
 * each name and value list, in order, with schemaEnumInfos(). The second test checks that each
 * wire name of several enums parses to a real member and back to the same text, and that any other
 * text, including case or spacing variants, becomes Unknown.
 */
#include "app/api/schema_enums.h"

#include "common/testing/qt_printers.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

TEST(SchemaEnums, MatchEveryEnumOfTheSchema) {
    QFile file(QStringLiteral(VELINORA_SCHEMA_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString schema = QString::fromUtf8(file.readAll());
    // The schema writes its enums without descriptions: "enum Name { A B C }" over one or more lines.
    static const QRegularExpression enumBlock(QStringLiteral(R"(^enum\s+(\w+)\s*\{([^}]*)\})"),
                                              QRegularExpression::MultilineOption);
    QList<QPair<QString, QStringList>> expected;
    for (auto it = enumBlock.globalMatch(schema); it.hasNext();) {
        const auto m = it.next();
        // Values are split on any whitespace and empty pieces are dropped, so "{ A\n  B }" gives
        // [A, B] whatever the line layout.
        expected.append({m.captured(1), m.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)});
    }
    // The schema must hold exactly 72 enum blocks, so a change in their number fails here first.
    ASSERT_EQ(expected.size(), 72);
    const QList<SchemaEnumInfo> generated = schemaEnumInfos();
    ASSERT_EQ(generated.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(QString::fromLatin1(generated[i].name), expected[i].first);
        // The enum's name goes into the failure message, since values are compared as whole lists.
        EXPECT_EQ(generated[i].values, expected[i].second) << expected[i].first.toStdString();
    }
}

template <class E>
void expectRoundTrip() {
    const QStringList names = enumWireNames<E>();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const E value = enumFrom<E>(name);
        // No wire name may parse to Unknown, which is kept for text that matches no member.
        EXPECT_NE(value, E::Unknown) << name.toStdString();
        EXPECT_EQ(wireName(value), name);
    }
}

TEST(SchemaEnums, KnownValuesRoundTripAndOthersAreUnknown) {
    expectRoundTrip<AccountKind>();
    expectRoundTrip<BoardBackground>();
    expectRoundTrip<SignedOutReason>();
    expectRoundTrip<LoginStatus>();
    expectRoundTrip<WorkspaceTileState>();

    EXPECT_EQ(enumFrom<ClassRole>(u"MAIN_TEACHER"), ClassRole::MAIN_TEACHER);
    EXPECT_EQ(enumFrom<MicPolicy>(u"LOCKED"), MicPolicy::LOCKED);
    // Matching is exact: lower case, empty text, a leading space, CO_TEACHER (which the test
    // expects ClassRole not to accept) and the word "Unknown" itself all give Unknown.
    for (const char* text : {"main_teacher", "", " MAIN_TEACHER", "CO_TEACHER", "Unknown"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(enumFrom<ClassRole>(QString::fromUtf8(text)), ClassRole::Unknown);
    }
    EXPECT_TRUE(wireName(ClassRole::Unknown).isEmpty());
    // A value cast from 200 is expected to have no wire name, the same as Unknown.
    EXPECT_TRUE(wireName(static_cast<ClassRole>(200)).isEmpty());
}

} // namespace
} // namespace vl::api
