/*
 * Checks operationNameOf and runsMutation against tables of query text and a given operationName.
 * Each case runs under SCOPED_TRACE so a failure names its query. The cases pin down which
 * operation the request would run, rather than whether a keyword appears somewhere in the text.
 */
#include "devserver/graphql_route.h"

#include <gtest/gtest.h>

using vl::devserver::operationNameOf;
using vl::devserver::runsMutation;

namespace {

TEST(OperationName, FromTheBodyElseFromTheFirstDefinition) {
    struct Case {
        QString query;
        QString operationName;
        QString expected;
    };
    // A given operationName wins even when it is not the first definition ("B"). Without one, the
    // first named operation is used, with fragments and odd whitespace skipped over. An anonymous
    // operation, or an alias such as "queryX:", gives an empty name.
    const Case cases[] = {
        {"query ClassroomMe { me { id } }", "ClassroomMe", "ClassroomMe"},
        {"query A { me { id } } query B { me { id } }", "B", "B"},
        {"mutation ClassroomLogin($input: LoginInput!) { login(input: $input) { status } }", "", "ClassroomLogin"},
        {"fragment F on Viewer { id }\nquery ClassroomMe { me { ...F } }", "", "ClassroomMe"},
        {"  query\n\tSpaced{ me { id } }", "", "Spaced"},
        {"{ me { id } }", "", ""},
        {"query { me { id } }", "", ""},
        {"{ queryX: me { id } }", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(operationNameOf(vl::gql::GraphqlRequest{c.query, c.operationName, {}}), c.expected);
    }
}

TEST(OperationName, AMutationIsTheOperationTheRequestRuns) {
    struct Case {
        QString query;
        QString operationName;
        bool mutation;
    };
    // True only when the one operation selected is a mutation. Two operations without a name
    // select none. The word "mutation" in a comment or as an alias does not count. A query that
    // does not parse, or a name that matches no operation ("Other"), gives false.
    const Case cases[] = {
        {"mutation ClassroomLogout { logout }", "ClassroomLogout", true},
        {"mutation ClassroomLogout { logout }", "", true},
        {"mutation { logout }", "", true},
        {"query Q { me { id } } mutation M { logout }", "M", true},
        {"query Q { me { id } } mutation M { logout }", "Q", false},
        {"query Q { me { id } } mutation M { logout }", "", false},  // ambiguous: nothing runs
        {"query ClassroomMe { me { id } } # mutation in a comment", "", false},
        {"query ClassroomMe { mutation: me { id } }", "", false},
        {"{ me { id } }", "", false},
        {"mutation Broken { logout", "", false},  // does not parse: nothing runs
        {"mutation M { logout }", "Other", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString() + " / " + c.operationName.toStdString());
        EXPECT_EQ(runsMutation(vl::gql::GraphqlRequest{c.query, c.operationName, {}}), c.mutation);
    }
}

} // namespace
