// The GraphQL path of a request: parsing, printing, validation and execution of ClassroomMe-like
// and ClassroomSession-like documents against the test school schema, and building the schema.
#include "common/graphql/parser.h"
#include "common/graphql/printer.h"
#include "common/graphql/schema.h"
#include "common/graphql/testing/test_schema.h"
#include "common/graphql/validation.h"
#include "devserver/graphql/executor.h"
#include "devserver/graphql/graphql_engine.h"
#include "devserver/graphql/input_coercion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

using namespace vl::gql;

const QString kMe = QStringLiteral(
    "query ClassroomMe { me { ...ViewerFields } signedOutReason }\n"
    "fragment ViewerFields on Viewer { id fullName givenName kind roles school { code name logoUrl } }");

const QString kSession = QStringLiteral(
    "query ClassroomSession($id: ID!, $withFeed: Boolean = true) {\n"
    "  classSession(id: $id) {\n"
    "    ...ClassSessionFields\n"
    "    students(first: 40) { ...RoomPersonFields }\n"
    "    feed @include(if: $withFeed) { __typename ... on RoomPerson { ...RoomPersonFields }\n"
    "      ... on ChatMessage { id text sentAt author { ...RoomPersonFields } } }\n"
    "  }\n"
    "}\n"
    "fragment RoomPersonFields on RoomPerson { id fullName givenName gender }\n"
    "fragment ClassSessionFields on ClassSession { id title startsAt roomLocked micPolicyVersion teacher { ...RoomPersonFields } }");

std::shared_ptr<const Schema> testSchema() {
    // Built from the SDL once, on first call, and shared afterwards by every benchmark that uses
    // it.
    static const std::shared_ptr<const Schema> schema = Schema::fromSdl(vl::gql::testing::testSchemaSdl()).schema;
    return schema;
}

// Odd i gives FEMALE and even i gives MALE, so the list mixes both values.
QJsonObject person(int i) {
    return QJsonObject{{"__typename", "RoomPerson"}, {"id", QStringLiteral("p%1").arg(i)},
                       {"fullName", QStringLiteral("Nguyễn Thị Học Sinh %1").arg(i)}, {"givenName", QStringLiteral("Sinh %1").arg(i)},
                       {"gender", i % 2 ? "FEMALE" : "MALE"}};
}

void registerResolvers(ResolverRegistry& registry) {
    registry.add("Query", "me", [](const ResolveContext&) {
        return QJsonObject{{"id", "v1"}, {"fullName", "Trần Thị An"}, {"givenName", "An"}, {"kind", "TEACHER"},
                           {"roles", QJsonArray{"HEAD"}}, {"school", QJsonObject{{"code", "S1"}, {"name", "Hoa Sen"}}}};
    });
    // An empty result, so signedOutReason resolves with no data.
    registry.add("Query", "signedOutReason", [](const ResolveContext&) { return ResolverResult(); });
    registry.add("Query", "classSession", [](const ResolveContext& ctx) {
        QJsonArray students;
        QJsonArray feed;
        // Builds 40 students and a 40-item feed in which even i adds a ChatMessage and odd i adds
        // a RoomPerson, 20 of each, so both inline fragments in kSession have data to match.
        for (int i = 0; i < 40; ++i) {
            students.append(person(i));
            feed.append(i % 2 ? QJsonValue(person(i))
                              : QJsonValue(QJsonObject{{"__typename", "ChatMessage"}, {"id", QStringLiteral("m%1").arg(i)},
                                                       {"text", "Chào cô ạ"}, {"sentAt", "2024-05-01T08:00:00Z"},
                                                       {"author", person(i)}}));
        }
        // The id comes back from the resolver's arguments, so the result echoes the "s1" passed as
        // a variable.
        return QJsonObject{{"id", ctx.args.value("id")}, {"title", "Toán 7A"}, {"startsAt", "2024-05-01T08:00:00Z"},
                           {"roomLocked", false}, {"micPolicyVersion", 3}, {"teacher", person(99)},
                           {"students", students}, {"feed", feed}};
    });
}

void BM_BuildSchemaFromSdl(benchmark::State& state) {
    const QString sdl = vl::gql::testing::testSchemaSdl();
    for (auto _ : state)
        benchmark::DoNotOptimize(Schema::fromSdl(sdl));
}
BENCHMARK(BM_BuildSchemaFromSdl);

void BM_Parse(benchmark::State& state, const QString& source) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDocument(source));
    // Multiplied by 2 because a QString holds UTF-16 code units of 2 bytes each.
    state.SetBytesProcessed(state.iterations() * source.size() * 2);
}
BENCHMARK_CAPTURE(BM_Parse, me, kMe);
BENCHMARK_CAPTURE(BM_Parse, session, kSession);

void BM_PrintCompact(benchmark::State& state) {
    // Parsed once outside the timed loop, so only printing is measured; the parse is expected to
    // succeed.
    const Document document = *parseDocument(kSession).value;
    for (auto _ : state)
        benchmark::DoNotOptimize(print(document, PrintStyle::Compact));
}
BENCHMARK(BM_PrintCompact);

void BM_Validate(benchmark::State& state, const QString& source) {
    const std::shared_ptr<const Schema> schema = testSchema();
    // Only validation is timed; the document is parsed beforehand.
    const Document document = *parseDocument(source).value;
    for (auto _ : state)
        benchmark::DoNotOptimize(validate(*schema, document));
}
BENCHMARK_CAPTURE(BM_Validate, me, kMe);
BENCHMARK_CAPTURE(BM_Validate, session, kSession);

void BM_Execute(benchmark::State& state, const QString& source) {
    const std::shared_ptr<const Schema> schema = testSchema();
    const Document document = *parseDocument(source).value;
    ResolverRegistry registry;
    registerResolvers(registry);
    // Variables are coerced once, outside the loop. $withFeed is not supplied, so its default of
    // true applies and the feed is resolved.
    const CoercedVariables variables =
        coerceVariables(*schema, document.operations[0], QJsonObject{{"id", "s1"}}, &registry);
    for (auto _ : state)
        benchmark::DoNotOptimize(execute(ExecutionInput{*schema, document, document.operations[0], variables.values, registry, {}}));
}
BENCHMARK_CAPTURE(BM_Execute, me, kMe);
BENCHMARK_CAPTURE(BM_Execute, session, kSession);

// The devserver's whole path for a body whose document is already prepared (cached).
void BM_EngineRequest(benchmark::State& state) {
    // Resolvers are registered on the engine's own registry, so this path runs the same resolvers
    // as BM_Execute.
    GraphqlEngine engine(testSchema());
    registerResolvers(engine.registry());
    const QByteArray body =
        QJsonDocument(QJsonObject{{"query", kMe}, {"operationName", "ClassroomMe"}}).toJson(QJsonDocument::Compact);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.handleBody(body));
}
BENCHMARK(BM_EngineRequest);

} // namespace

BENCHMARK_MAIN();
