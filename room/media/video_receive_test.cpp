#include "room/media/video_receive.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

#include <set>

namespace vl::room {
namespace {

RoomParticipant withCamera(const char* id, const char* sid = nullptr) {
    RoomParticipant p;
    p.identity = QString::fromUtf8(id);
    if (sid) {
        TrackPublication cam;
        cam.sid = QString::fromUtf8(sid);
        cam.source = TrackSource::Camera;
        p.publications.push_back(cam);
    }
    return p;
}

WantVideo wanting(std::set<QString> ids) {
    return [ids](const QString& id) { return ids.count(id) > 0; };
}

TEST(VideoReceive, OnlyDifferencesAreSent) {
    std::map<QString, QString> off;
    std::vector<RoomParticipant> remotes{withCamera("a", "A1"), withCamera("b", "B1"), withCamera("c")};

    // Absent rule: every camera is received, nothing to send.
    VideoReceivePlan plan = planVideoReceive(remotes, {}, off);
    EXPECT_TRUE(plan.turnOff.isEmpty() && plan.lift.isEmpty());

    plan = planVideoReceive(remotes, wanting({"a"}), off);
    EXPECT_EQ(plan.turnOff, QStringList{"b"}) << "c has no camera publication";
    EXPECT_TRUE(plan.lift.isEmpty());

    plan = planVideoReceive(remotes, wanting({"a"}), off);
    EXPECT_TRUE(plan.turnOff.isEmpty() && plan.lift.isEmpty()) << "already applied";

    plan = planVideoReceive(remotes, wanting({"b"}), off);
    EXPECT_EQ(plan.turnOff, QStringList{"a"});
    EXPECT_EQ(plan.lift, QStringList{"b"});

    plan = planVideoReceive(remotes, {}, off);
    EXPECT_EQ(plan.lift, QStringList{"a"});
    EXPECT_TRUE(off.empty());
}

TEST(VideoReceive, NewPublicationsAndDepartedParticipantsStartAfresh) {
    std::map<QString, QString> off;
    planVideoReceive({withCamera("a", "A1"), withCamera("b", "B1")}, wanting({}), off);
    ASSERT_EQ(off.size(), 2u);

    // a republished its camera, b left: a's new publication is turned off anew, b is forgotten.
    VideoReceivePlan plan = planVideoReceive({withCamera("a", "A2")}, wanting({}), off);
    EXPECT_EQ(plan.turnOff, QStringList{"a"});
    EXPECT_EQ(off, (std::map<QString, QString>{{"a", "A2"}}));

    // a's camera unpublished, then wanted: nothing is lifted on a publication that is gone.
    plan = planVideoReceive({withCamera("a")}, wanting({"a"}), off);
    EXPECT_TRUE(plan.turnOff.isEmpty() && plan.lift.isEmpty());
    EXPECT_TRUE(off.empty());

    // A camera republished while wanted is left to the adaptive stream.
    plan = planVideoReceive({withCamera("a", "A3")}, wanting({"a"}), off);
    EXPECT_TRUE(plan.turnOff.isEmpty() && plan.lift.isEmpty());
}

} // namespace
} // namespace vl::room
