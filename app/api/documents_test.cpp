/*
 * Tests the document registry on the embedded catalogue and on a small hand-built source list. The
 * catalogue tests pin the counts and check that every assembled operation rescans into one
 * operation followed by exactly the fragments it spreads. They also check kinds and markers
 * against the files' own text and compare the embedded texts with the files on disk. The
 * hand-built case exercises cyclic spreads, unknown fragments and each kind of rejected file.
 */
#include "app/api/documents.h"

#include "app/api/document_scan.h"
#include "common/testing/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

TEST(Documents, CatalogueHas66Queries107MutationsAnd28Fragments) {
    const Documents& docs = Documents::builtIn();
    // An empty problems list means every built-in file passed the constructor's checks and every
    // spread resolved.
    EXPECT_EQ(docs.problems(), QStringList());
    EXPECT_EQ(docs.count(OperationKind::Query), 66);
    EXPECT_EQ(docs.count(OperationKind::Mutation), 107);
    EXPECT_EQ(docs.fragmentCount(), 28);
    // 66 + 107 = 173, so operationNames lists each operation exactly once.
    EXPECT_EQ(docs.operationNames().size(), 173);
}

TEST(Documents, EveryOperationResolvesWithEachFragmentItSpreadsOnce) {
    const Documents& docs = Documents::builtIn();
    QSet<QString> fragmentsUsed;
    for (const QString& name : docs.operationNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString document = docs.documentFor(name);
        ASSERT_FALSE(document.isEmpty());
        // Rescanning the assembled text checks the output of assemble, not the source files.
        const ScannedDocument scan = scanDocument(document);
        EXPECT_TRUE(scan.wellFormed);
        ASSERT_FALSE(scan.definitions.isEmpty());
        EXPECT_EQ(scan.definitions.first().name, name);
        EXPECT_NE(scan.definitions.first().kind, DefinitionKind::Fragment);
        QStringList defined;
        // Every definition after the first must be a fragment appended by assemble.
        for (qsizetype i = 1; i < scan.definitions.size(); ++i) {
            EXPECT_EQ(scan.definitions[i].kind, DefinitionKind::Fragment);
            defined << scan.definitions[i].name;
        }
        // Each spread has its fragment, each fragment is spread and appears once.
        QStringList sortedDefined = defined, sortedSpreads = scan.spreads;
        sortedDefined.sort();
        sortedSpreads.sort();
        // Scan spreads are already unique. Equal sorted lists therefore mean each spread fragment
        // is defined and each defined fragment is spread, and the set-size check below rules out a
        // fragment appended twice.
        EXPECT_EQ(sortedDefined, sortedSpreads);
        EXPECT_EQ(QSet<QString>(defined.begin(), defined.end()).size(), defined.size());
        for (const QString& f : defined) fragmentsUsed.insert(f);
    }
    // 28 equals fragmentCount, so every fragment file is used by at least one operation.
    EXPECT_EQ(fragmentsUsed.size(), 28);
}

TEST(Documents, ClassSessionBringsItsNestedFragmentsInSpreadOrder) {
    const ScannedDocument scan = scanDocument(Documents::builtIn().documentFor("ClassroomSession"));
    QStringList names;
    for (const auto& d : scan.definitions) names << d.name;
    // The expected order follows assemble's depth-first walk: a fragment is followed by the
    // fragments it spreads before the walk returns to the operation's next spread.
    EXPECT_EQ(names, QStringList({"ClassroomSession", "ClassSessionFields", "RoomPersonFields", "SpeakTurnFields"}));
}

TEST(Documents, KindsAndUnknownNames) {
    const Documents& docs = Documents::builtIn();
    struct Case {
        const char* name;
        std::optional<OperationKind> kind;
    };
    const Case cases[] = {
        {"ClassroomMe", OperationKind::Query},
        {"ClassroomUpcomingDays", OperationKind::Query},
        {"ClassroomEnsureBoard", OperationKind::Query},
        {"ClassroomLogout", OperationKind::Mutation},
        {"ClassroomStartQuizRun", OperationKind::Mutation},
        {"ClassSessionFields", std::nullopt},  // a fragment is not an operation
        {"classroomMe", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "classroomMe" differs from a known name only in case and must be unknown, because
        // lookups are exact.
        EXPECT_EQ(docs.kindOf(c.name), c.kind);
        // documentFor is null exactly when kindOf is empty, so both lookups rest on the same
        // operations map.
        EXPECT_EQ(docs.documentFor(c.name).isNull(), !c.kind.has_value());
    }
}

TEST(Documents, MarkersAreReadFromTheOperationFiles) {
    // The build read each file's marker lines; the flags match the lines of the embedded text.
    static const QRegularExpression commandLine("(?m)^\\s*#\\s*@command\\b");
    static const QRegularExpression networkLine("(?m)^\\s*#\\s*@network-only\\b");
    int marked = 0;
    for (const DocumentSource& source : builtInDocumentSources()) {
        SCOPED_TRACE(source.path);
        const QString text = QString::fromUtf8(source.text);
        EXPECT_EQ(bool(source.markers & kCommandMarker), commandLine.match(text).hasMatch());
        EXPECT_EQ(bool(source.markers & kNetworkOnlyMarker), networkLine.match(text).hasMatch());
        // Counting marked files lets the check below fail if no file carries a marker, a case in
        // which the per-file comparisons would pass vacuously.
        marked += source.markers != 0;
    }
    EXPECT_GT(marked, 0);

    const Documents& docs = Documents::builtIn();
    struct Case {
        const char* name;
        bool changesState;
        bool alwaysFromNetwork;
    };
    const Case cases[] = {
        {"ClassroomEnsureBoard", true, true},            // # @command
        {"ClassroomBoardUploadUrl", true, true},         // # @command: a new upload slot each time
        {"ClassroomCompleteReviewPageUpload", true, true},
        {"ClassroomNetworkProbe", false, true},          // # @network-only: a fresh token
        {"ClassroomSessionReviewUrl", false, true},      // # @network-only: a signed address of minutes
        {"ClassroomLogout", true, true},                 // a mutation, unmarked
        {"ClassroomBoard", false, false},
        {"ClassroomMe", false, false},
        {"ClassroomUnknown", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // alwaysFromNetwork includes changesState, so no case expects true for the first and false
        // for the second.
        EXPECT_EQ(docs.changesState(c.name), c.changesState);
        EXPECT_EQ(docs.alwaysFromNetwork(c.name), c.alwaysFromNetwork);
    }
}

TEST(Documents, QueriesNamedForAnActionAreMarkedAsCommands) {
    // A query whose name starts with a verb that changes something is a command in disguise: its
    // file must say so ("# @command"), or the cache would answer it and the network layer resend it.
    static const QSet<QString> verbs{
        "Accept", "Add",     "Admit",    "Apply",   "Approve", "Assign",  "Attach",   "Cancel",  "Clear",
        "Close",  "Complete", "Copy",    "Create",  "Decline", "Delete",  "Disable",  "Dismiss", "Draft",
        "Edit",   "Enable",  "End",      "Ensure",  "Extend",  "Forget",  "Give",     "Grant",   "Hide",
        "Invite", "Join",    "Leave",    "Lock",    "Lower",   "Mark",    "Move",     "Mute",    "Open",
        "Post",   "Publish", "Raise",    "Readmit", "Recall",  "Redeem",  "Reject",   "Remove",  "Rename",
        "Reopen", "Reorder", "Report",   "Reset",   "Resolve", "Revoke",  "Save",     "Schedule", "Send",
        "Set",    "Share",   "Start",    "Stop",    "Submit",  "Swap",    "Toggle",   "Undo",    "Unhide",
        "Unlock", "Unmute",  "Update",   "Upload",  "Visit",   "Withdraw", "Withhold",
    };
    // Names whose first word is a noun here, each read-only.
    static const QSet<QString> nouns{
        "ClassroomAssignProgress",  // the progress of an assignment
        "ClassroomJoinLinkStatus",  // the status of a join link
    };
    // Captures the first capitalised word after "Classroom": "ClassroomEnsureBoard" gives
    // "Ensure", which is in verbs, so that query must be marked.
    static const QRegularExpression firstWord("^Classroom([A-Z][a-z]*)");
    const Documents& docs = Documents::builtIn();
    int checked = 0;
    for (const QString& name : docs.operationNames()) {
        // Mutations already change state. Nouns are exempt queries whose first word only looks
        // like a verb.
        if (docs.kindOf(name) != OperationKind::Query || nouns.contains(name)) continue;
        const QRegularExpressionMatch m = firstWord.match(name);
        if (!m.hasMatch() || !verbs.contains(m.captured(1))) continue;
        ++checked;
        EXPECT_TRUE(docs.changesState(name)) << qPrintable(name) << " reads like a command; mark its file # @command";
    }
    // Fails a run that checked nothing, as would happen if no query name matched the pattern and a
    // listed verb.
    EXPECT_GT(checked, 0);
    // Each exemption must still name an existing query, so a renamed or removed one shows up here.
    for (const QString& name : nouns) EXPECT_EQ(docs.kindOf(name), OperationKind::Query) << qPrintable(name);
}

TEST(Documents, EmbeddedTextsAreTheFilesByteForByte) {
    // The macro names the folder that the source paths are relative to.
    const QDir dir(QStringLiteral(VELINORA_OPERATIONS_DIR));
    int files = 0;
    for (const DocumentSource& source : builtInDocumentSources()) {
        QFile file(dir.filePath(QString::fromUtf8(source.path)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << source.path;
        EXPECT_EQ(file.readAll(), QByteArray(source.text)) << source.path;
        ++files;
    }
    // 173 operation files plus 28 fragment files: every embedded source is compared.
    EXPECT_EQ(files, 173 + 28);
}

TEST(Documents, AssemblesTransitivelyEachFragmentOnceAndReportsFaults) {
    const std::vector<DocumentSource> sources = {
        {"Loop.graphql", "query Loop { a { ...AFields ...BFields } }\n"},
        {"Plain.graphql", "mutation Plain { b }"},
        {"Broken.graphql", "query Broken { ...MissingFields }"},
        {"Misnamed.graphql", "query Other { a }"},
        {"Two.graphql", "query Two { a } query Three { b }"},
        {"fragments/AFields.graphql", "fragment AFields on A { ...BFields x }"},
        {"fragments/BFields.graphql", "fragment BFields on B { ...AFields y }"},
        {"fragments/Stray.graphql", "query Stray { z }"},
    };
    // Constructed directly, so these sources are independent of the built-in catalogue.
    const Documents docs(sources);
    // Loop's text already ends in a newline, so AFields follows directly. AFields lacks one, so a
    // newline is added before BFields. The mutual spreads of AFields and BFields stop at the seen
    // set.
    EXPECT_EQ(docs.documentFor("Loop"), "query Loop { a { ...AFields ...BFields } }\n"
                                        "fragment AFields on A { ...BFields x }\n"
                                        "fragment BFields on B { ...AFields y }");
    EXPECT_EQ(docs.documentFor("Plain"), "mutation Plain { b }");
    // An unknown spread is reported, but the operation is still registered with its text
    // unchanged.
    EXPECT_EQ(docs.documentFor("Broken"), "query Broken { ...MissingFields }");
    EXPECT_TRUE(docs.documentFor("Other").isNull());
    // Misnamed, Two and Stray are rejected; Broken remains, and the list is sorted.
    EXPECT_EQ(docs.operationNames(), QStringList({"Broken", "Loop", "Plain"}));
    // First-pass faults come in source order, followed by assembly faults from the second pass.
    EXPECT_EQ(docs.problems(), QStringList({
                                   "Misnamed.graphql: holds Other, not Misnamed",
                                   "Two.graphql: must hold exactly one definition",
                                   "fragments/Stray.graphql: operation in the wrong folder",
                                   "Broken: spreads unknown fragment MissingFields",
                               }));
}

} // namespace
} // namespace vl::api
