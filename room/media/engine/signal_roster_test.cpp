/*
 * Checks the roster's filtering rules on small built joins and updates: hidden participants, the
 * local participant's permission changes and ignored leave, speakers of unknown sids, and which
 * tracks count as publications. Each test builds its own roster. Versions in later updates are
 * raised so the updates are not dropped as stale.
 */
#include "room/media/engine/signal_roster.h"

#include "common/testing/qt_printers.h"
#include "room/media/engine/testing/signal_builders.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using namespace testing;
using Change = SignalRoster::Change;
using Kind = SignalRoster::ChangeKind;

// The remote identities in the roster's order.
QStringList identities(const SignalRoster& roster) {
    QStringList ids;
    for (const RoomParticipant& p : roster.remotes()) ids << p.identity;
    return ids;
}

TEST(SignalRoster, HiddenParticipantsAreNotShown) {
    SignalRoster roster;
    signal::Participant observer = participant("PA_obs", "observer", 1);
    // The observer's permission has hidden set, so the join adds only "an".
    observer.permission = signal::Permission{true, false, false, {}, true};
    roster.reset(joinResponse({observer, participant("PA_an", "an", 1)}));
    EXPECT_EQ(identities(roster), QStringList({"an"}));
    // Becoming hidden removes; an update of a hidden one adds nothing.
    signal::Participant anHidden = participant("PA_an", "an", 2);
    anHidden.permission = signal::Permission{true, false, false, {}, true};
    // "an" at version 2, now hidden, is removed by its sid. The hidden observer matches no entry,
    // so it adds nothing and reports nothing.
    EXPECT_EQ(roster.apply({{anHidden, observer}}), (SignalRoster::Changes{{Kind::Disconnected, "an"}}));
    EXPECT_TRUE(identities(roster).isEmpty());
}

TEST(SignalRoster, TheLocalParticipantChangesWithItsPermissions) {
    SignalRoster roster;
    signal::JoinResponse join = joinResponse();
    roster.reset(join);
    ASSERT_TRUE(roster.localBase());
    EXPECT_TRUE(roster.localBase()->permissions.allows(TrackSource::Microphone));
    signal::Participant me = join.participant;
    me.version = 2;
    // The version is raised so the update is not stale; turning canPublish off removes the
    // microphone from what is allowed.
    me.permission->canPublish = false;
    EXPECT_EQ(roster.apply({{me}}), (SignalRoster::Changes{{Kind::Changed, "teacher-1"}}));
    EXPECT_FALSE(roster.localBase()->permissions.allows(TrackSource::Microphone));
    // Its own leave is not taken from an update (the server sends a leave).
    EXPECT_TRUE(roster.apply({{gone(me, 3)}}).empty());
    EXPECT_TRUE(roster.joined());
}

TEST(SignalRoster, SpeakersOfUnknownParticipantsAreSkippedAndLeaversDropOut) {
    SignalRoster roster;
    roster.reset(joinResponse({participant("PA_an", "an", 1)}));
    // An unknown sid leaves the list as it was, so nothing is returned.
    EXPECT_FALSE(roster.applySpeakers({{signal::Speaker{"PA_ghost", 0.8f, true}}}));
    EXPECT_EQ(roster.applySpeakers({{signal::Speaker{"PA_an", 0.5f, true}}}), QStringList({"an"}));
    // When "an" leaves, its speaker entry goes with it.
    roster.apply({{gone(participant("PA_an", "an", 1), 2)}});
    EXPECT_TRUE(roster.activeSpeakers().isEmpty());
}

TEST(SignalRoster, OnlyAudioAndVideoTracksOfKnownSourcesArePublications) {
    SignalRoster roster;
    signal::Track data;
    data.sid = "TR_data";
    data.kind = signal::TrackKind::Data;
    signal::Track shareAudio = microphoneTrack("TR_sa");
    shareAudio.source = signal::TrackSource::ScreenShareAudio;
    // Of the three tracks only the camera counts: the data track is not media, and the
    // screen-share audio source does not map to a TrackSource.
    roster.reset(joinResponse({participant("PA_an", "an", 1, {cameraTrack("TR_c"), data, shareAudio})}));
    const std::vector<RoomParticipant> remotes = roster.remotes();
    ASSERT_EQ(remotes.size(), 1u);
    ASSERT_EQ(remotes[0].publications.size(), 1u);
    EXPECT_EQ(remotes[0].publications[0].sid, "TR_c");
    EXPECT_EQ(roster.subscribedTracks().size(), 1u);
    EXPECT_EQ(roster.trackSids("an", TrackSource::Camera), QStringList({"TR_c"}));
}

} // namespace
} // namespace vl::room
