#include "devserver/graphql_route.h"

#include <gtest/gtest.h>

using vl::devserver::operationNameOf;

namespace {

TEST(OperationName, FromTheBodyElseFromTheFirstDefinition) {
    struct Case {
        QString query;
        QString operationName;
        QString expected;
    };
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

} // namespace
