/*
 * Tests that release resumes only the named operation, oldest first, and counts what it resumed.
 * It also tests that a request held again from inside its own resume waits for the next release.
 */
#include "devserver/control/held_requests.h"

#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

using vl::devserver::HeldRequests;

namespace {

TEST(HeldRequests, ReleaseResumesTheNamedOperationOldestFirst) {
    HeldRequests held;
    QStringList told;
    held.setHeldListener([&](const QString& op) { told << op; });
    QStringList resumed;
    // The second argument is the held-since time; only its place in toJson depends on it.
    held.hold("ClassroomMe", 1, [&] { resumed << "me1"; });
    held.hold("ClassroomLogin", 2, [&] { resumed << "login"; });
    held.hold("ClassroomMe", 3, [&] { resumed << "me2"; });
    EXPECT_EQ(told, QStringList({"ClassroomMe", "ClassroomLogin", "ClassroomMe"}));
    EXPECT_EQ(held.count("ClassroomMe"), 2);
    EXPECT_EQ(held.count(), 3);
    // toJson keeps arrival order, so index 1 is the second request held.
    EXPECT_EQ(held.toJson()[1].toObject().value("operation").toString(), "ClassroomLogin");

    EXPECT_EQ(held.release("ClassroomMe"), 2);
    EXPECT_EQ(resumed, QStringList({"me1", "me2"}));
    // Both ClassroomMe requests are gone, so a second release finds none and returns 0.
    EXPECT_EQ(held.release("ClassroomMe"), 0);
    // With no name, release takes the one ClassroomLogin request that is left.
    EXPECT_EQ(held.release(), 1);
    EXPECT_EQ(resumed, QStringList({"me1", "me2", "login"}));
    EXPECT_EQ(held.count(), 0);
}

TEST(HeldRequests, AResumedRequestMayBeHeldAgain) {
    HeldRequests held;
    int resumed = 0;
    held.hold("A", 0, [&] {
        ++resumed;
        // This hold runs during release. It lands in the held list, not among the ones being
        // resumed, so the first release returns 1 and this request stays until the second.
        held.hold("A", 0, [&] { ++resumed; });
    });
    EXPECT_EQ(held.release("A"), 1);  // the one held during release waits for the next
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(held.count("A"), 1);
    EXPECT_EQ(held.release("A"), 1);
    EXPECT_EQ(resumed, 2);
}

} // namespace
