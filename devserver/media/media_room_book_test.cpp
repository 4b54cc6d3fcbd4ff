// The media stand-in's rooms without sockets: who sees whom, what each change sends to whom, one
// identity per room, kept places and resumes, tracks, wishes, voices and qualities.
#include "devserver/media/media_room_book.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::devserver::media {
namespace {

using signal::ConnectionQuality;
using signal::DisconnectReason;
using signal::ParticipantState;

// The room name most tests use as join's default.
constexpr char kClass[] = "cs-mon-3a-tv-20260928-0947";

// The participants of the ParticipantUpdates delivered to `sid`, as "identity:STATE:version".
QStringList updatesTo(const Deliveries& deliveries, const QString& sid) {
    QStringList out;
    for (const Delivery& d : deliveries) {
        if (d.toSid != sid) continue;
        // Other message kinds, such as TrackPublished and SpeakersChanged, are skipped, so only
        // participant updates are listed.
        if (const auto* update = std::get_if<signal::ParticipantUpdate>(&d.message)) {
            for (const signal::Participant& p : update->participants) {
                const char* state = p.state == ParticipantState::Disconnected ? "gone" : "in";
                // For example, a member at version 2 that left shows as "hs3a01:gone:2".
                out << QStringLiteral("%1:%2:%3").arg(p.identity, QLatin1String(state)).arg(p.version);
            }
        }
    }
    return out;
}

QStringList recipients(const Deliveries& deliveries) {
    QStringList out;
    // One entry per delivery, so a participant sent two messages is listed twice.
    for (const Delivery& d : deliveries) out << d.toSid;
    return out;
}

QStringList identitiesOf(const QList<signal::Participant>& participants) {
    QStringList out;
    for (const signal::Participant& p : participants) out << p.identity;
    return out;
}

class MediaRoomBookTest : public ::testing::Test {
protected:
    MediaRoomBook::Joined join(const QString& identity, const QString& room = kClass, bool scripted = false) {
        // The display name is the identity upper-cased, every joiner auto-subscribes, and the
        // server version is "1.0.0".
        return book.join({room, identity, identity.toUpper(), scripted, true}, QStringLiteral("1.0.0"));
    }

    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    // A 20000 ms resume window, which the expiry tests advance time against.
    MediaRoomBook book{random, time.clock(), 20'000};
};

TEST_F(MediaRoomBookTest, AJoinSeesThoseBeforeAndIsSeenByThem) {
    const auto teacher = join("gv-huong");
    EXPECT_TRUE(teacher.join.otherParticipants.isEmpty());
    // The first joiner has no one to tell.
    EXPECT_TRUE(teacher.updates.empty());
    EXPECT_EQ(teacher.join.participant.identity, "gv-huong");
    EXPECT_EQ(teacher.join.participant.name, "GV-HUONG");
    EXPECT_EQ(teacher.join.participant.version, 1u);
    EXPECT_EQ(teacher.join.participant.state, ParticipantState::Active);
    // The permission is optional on the message, so it must be present before it is dereferenced.
    ASSERT_TRUE(teacher.join.participant.permission);
    EXPECT_TRUE(teacher.join.participant.permission->canPublish);
    EXPECT_TRUE(teacher.join.participant.permission->canSubscribe);
    EXPECT_FALSE(teacher.join.participant.permission->canPublishData);
    EXPECT_EQ(teacher.join.room.name, kClass);
    EXPECT_TRUE(teacher.join.room.sid.startsWith("RM_"));
    EXPECT_TRUE(teacher.sid.startsWith("PA_"));
    EXPECT_EQ(teacher.join.pingIntervalSec, 10);
    EXPECT_EQ(teacher.join.pingTimeoutSec, 20);
    EXPECT_EQ(teacher.join.serverVersion, "1.0.0");

    const auto visitor = join("visitor-1", kClass, true);
    const auto student = join("hs3a01");
    EXPECT_EQ(identitiesOf(student.join.otherParticipants), (QStringList{"gv-huong", "visitor-1"}));
    EXPECT_EQ(student.join.room.sid, teacher.join.room.sid);
    // Three participants: the student itself, the teacher and the scripted visitor.
    EXPECT_EQ(student.join.room.numParticipants, 3u);
    // Only connected participants hear of it; the scripted visitor has no connection.
    EXPECT_EQ(recipients(student.updates), QStringList{teacher.sid});
    EXPECT_EQ(updatesTo(student.updates, teacher.sid), QStringList{"hs3a01:in:1"});
    // A scripted join is still announced to connected peers.
    EXPECT_EQ(updatesTo(visitor.updates, teacher.sid), QStringList{"visitor-1:in:1"});
}

TEST_F(MediaRoomBookTest, PrivateProbeRoomsShowNobody) {
    const struct Row {
        const char* label;
        QString room;
        bool seeEachOther;
    } rows[] = {
        {"class room", QString::fromLatin1(kClass), true},
        {"probe room", QStringLiteral("probe_gv-huong"), false},
        {"a room whose name only contains probe_", QStringLiteral("class-probe_1"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts from an empty book, so the same identities can join again.
        book.clear();
        const auto first = join("gv-huong", row.room);
        const auto second = join("hs3a01", row.room);
        // In a probe room the second joiner is neither listed to itself nor announced to the
        // first.
        EXPECT_EQ(second.join.otherParticipants.size(), row.seeEachOther ? 1 : 0);
        EXPECT_EQ(second.updates.size(), row.seeEachOther ? 1u : 0u);
        // qualityFor always includes the asker, so a probe room gives one entry and a class room
        // two.
        EXPECT_EQ(book.qualityFor(first.sid).updates.size(), row.seeEachOther ? 2 : 1);
        Deliveries spoken;
        ASSERT_TRUE(book.setLevel(row.room, "hs3a01", 0.5, spoken));
        // The speaker is told of its own level, so even the probe room has one recipient.
        EXPECT_EQ(recipients(spoken), row.seeEachOther ? (QStringList{first.sid, second.sid}) : QStringList{second.sid});
        // The leave is announced to the first member only when the two can see each other.
        EXPECT_EQ(book.leave(second.sid, DisconnectReason::ClientInitiated).size(), row.seeEachOther ? 1u : 0u);
    }
}

TEST_F(MediaRoomBookTest, ASecondJoinOfAnIdentityReplacesTheFirst) {
    const auto first = join("gv-huong");
    const auto student = join("hs3a01");
    const auto second = join("gv-huong");
    ASSERT_TRUE(second.displacedSid);
    EXPECT_EQ(*second.displacedSid, first.sid);
    EXPECT_TRUE(second.displacedWasConnected);
    EXPECT_NE(second.sid, first.sid);
    // The student sees the first leave, then the second join; the first hears nothing more here.
    EXPECT_EQ(updatesTo(second.updates, student.sid), (QStringList{"gv-huong:gone:2", "gv-huong:in:1"}));
    // The displaced member is removed before the new member is announced, so none of these updates
    // go to it.
    EXPECT_TRUE(updatesTo(second.updates, first.sid).isEmpty());
    EXPECT_EQ(identitiesOf(second.join.otherParticipants), QStringList{"hs3a01"});
    EXPECT_EQ(book.member(first.sid), nullptr);

    // Alone in the room: the room stays the same room.
    book.clear();
    const auto alone = join("gv-huong");
    const auto again = join("gv-huong");
    // keepEmptyRoom keeps the room and its sid when the displaced member was alone in it.
    EXPECT_EQ(again.join.room.sid, alone.join.room.sid);
    EXPECT_EQ(book.rooms().size(), 1u);
}

TEST_F(MediaRoomBookTest, ALostConnectionKeepsItsPlaceForTheResumeWindow) {
    const auto teacher = join("gv-huong");
    const auto student = join("hs3a01");
    book.detach(student.sid);
    EXPECT_FALSE(book.member(student.sid)->connected);
    ASSERT_TRUE(book.nextExpiry());
    // The deadline is the detach moment plus the 20000 ms window.
    EXPECT_EQ(*book.nextExpiry(), time.clock().monotonicMs() + 20'000);

    const struct Row {
        const char* label;
        QString room;
        QString identity;
        MediaRoomBook::ResumeOutcome outcome;
    } checks[] = {
        {"its own place", kClass, "hs3a01", MediaRoomBook::ResumeOutcome::Resumed},
        {"another room", "probe_hs3a01", "hs3a01", MediaRoomBook::ResumeOutcome::Mismatch},
        {"another identity", kClass, "hs3a02", MediaRoomBook::ResumeOutcome::Mismatch},
    };
    for (const Row& row : checks) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(book.resumeCheck(row.room, row.identity, student.sid), row.outcome);
    }
    // A sid that no room holds is Unknown, not Mismatch.
    EXPECT_EQ(book.resumeCheck(kClass, "hs3a01", "PA_nobody"), MediaRoomBook::ResumeOutcome::Unknown);

    // Messages while away go nowhere; the resume gets the room as it is now, itself first.
    Deliveries muted;
    const auto camera = book.addTrack(teacher.sid, {"cam-1", "camera", signal::TrackKind::Video, signal::TrackSource::Camera});
    // While the student is away, only the teacher is sent anything: its TrackPublished and its own
    // update.
    EXPECT_EQ(recipients(camera.messages), (QStringList{teacher.sid, teacher.sid}));
    time.advance(19'999);
    // 19999 ms is one short of the deadline, so nothing expires yet.
    EXPECT_TRUE(book.expire().empty());
    const auto resumed = book.resume(kClass, "hs3a01", student.sid);
    ASSERT_EQ(resumed.outcome, MediaRoomBook::ResumeOutcome::Resumed);
    // The catch-up shows the teacher at version 2, so the student learns of the track it missed.
    EXPECT_EQ(updatesTo(resumed.catchUp, student.sid), (QStringList{"hs3a01:in:1", "gv-huong:in:2"}));
    EXPECT_TRUE(book.member(student.sid)->connected);
    // After the resume no member is detached, so there is no deadline left.
    EXPECT_FALSE(book.nextExpiry());

    // Away past the window: the others see it leave, and its sid is unknown.
    book.detach(student.sid);
    // Advancing exactly to the deadline expires the place, because expiry uses <=.
    time.advance(20'000);
    const Deliveries expired = book.expire();
    EXPECT_EQ(updatesTo(expired, teacher.sid), QStringList{"hs3a01:gone:2"});
    // The single delivery goes to the teacher; the expired student is no longer in the room.
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(std::get<signal::ParticipantUpdate>(expired[0].message).participants[0].disconnectReason,
              DisconnectReason::ConnectionTimeout);
    // The removed sid can no longer resume.
    EXPECT_EQ(book.resume(kClass, "hs3a01", student.sid).outcome, MediaRoomBook::ResumeOutcome::Unknown);
}

TEST_F(MediaRoomBookTest, TracksAndMutesAreNumberedChangesForEveryone) {
    const auto teacher = join("gv-huong");
    const auto student = join("hs3a01");
    const auto published =
        book.addTrack(student.sid, {"mic-cid", "microphone", signal::TrackKind::Audio, signal::TrackSource::Microphone});
    ASSERT_TRUE(published.track);
    EXPECT_TRUE(published.track->sid.startsWith("TR_"));
    EXPECT_EQ(published.track->mimeType, "audio/opus");
    ASSERT_FALSE(published.messages.empty());
    const auto* answer = std::get_if<signal::TrackPublished>(&published.messages.front().message);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(published.messages.front().toSid, student.sid);
    EXPECT_EQ(answer->cid, "mic-cid");
    EXPECT_EQ(answer->track, *published.track);
    // Both participants see the publish as version 2; the student sees its own change too.
    EXPECT_EQ(updatesTo(published.messages, teacher.sid), QStringList{"hs3a01:in:2"});
    EXPECT_EQ(updatesTo(published.messages, student.sid), QStringList{"hs3a01:in:2"});

    const struct Row {
        const char* label;
        QString track;
        bool muted;
        bool known;
        int deliveries;
        quint32 version;
    } rows[] = {
        {"mute", published.track->sid, true, true, 2, 3},
        {"mute again", published.track->sid, true, true, 0, 3},
        {"unmute", published.track->sid, false, true, 2, 4},
        {"a track it does not have", "TR_other", true, false, 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Deliveries out;
        EXPECT_EQ(book.mute(student.sid, row.track, row.muted, out), row.known);
        EXPECT_EQ(int(out.size()), row.deliveries);
        EXPECT_EQ(book.member(student.sid)->info.version, row.version);
    }
    const auto late = join("hs3a02");
    ASSERT_EQ(late.join.otherParticipants.size(), 2);
    // The late joiner lists others in join order, so the student comes second and carries its
    // track.
    EXPECT_EQ(late.join.otherParticipants[1].tracks, QList<signal::Track>{*published.track});
    // Only the student has a track, so there is one publisher.
    EXPECT_EQ(late.join.room.numPublishers, 1u);
}

TEST_F(MediaRoomBookTest, WishesAreRecordedPerTrack) {
    const auto teacher = join("gv-huong");
    book.updateSubscription(teacher.sid, {{"TR_a", "TR_b"}, false});
    book.updateTrackSettings(teacher.sid, {{"TR_b", "TR_c"}, true, signal::VideoQuality::Low, 160, 90, 15});
    const auto& wishes = book.member(teacher.sid)->wishes;
    // TR_a comes from the subscription call, TR_c from the settings call, and TR_b from both.
    ASSERT_EQ(wishes.size(), 3);
    EXPECT_EQ(wishes["TR_a"].subscribed, false);
    EXPECT_FALSE(wishes["TR_a"].settingsGiven);
    EXPECT_EQ(wishes["TR_b"].subscribed, false);
    EXPECT_TRUE(wishes["TR_b"].disabled);
    // TR_c was only named in settings, so its subscription stays unsaid and auto-subscription
    // decides.
    EXPECT_FALSE(wishes["TR_c"].subscribed.has_value());
    EXPECT_EQ(wishes["TR_c"].width, 160u);
    EXPECT_EQ(wishes["TR_c"].quality, signal::VideoQuality::Low);
    // A later subscription call overwrites the recorded choice for that track.
    book.updateSubscription(teacher.sid, {{"TR_a"}, true});
    EXPECT_EQ(book.member(teacher.sid)->wishes["TR_a"].subscribed, true);
}

TEST_F(MediaRoomBookTest, VoicesAndQualities) {
    const auto teacher = join("gv-huong");
    // The visitor is scripted, so only the teacher receives its speaker changes.
    const auto visitor = join("visitor-1", kClass, true);
    const struct Row {
        const char* label;
        double level;
        int deliveries;
        bool active;
    } rows[] = {
        {"starts speaking", 0.6, 1, true},
        {"same level", 0.6, 0, true},
        {"louder", 0.9, 1, true},
        {"stops", 0, 1, false},
        {"beyond one is one", 4, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Deliveries out;
        ASSERT_TRUE(book.setLevel(kClass, "visitor-1", row.level, out));
        ASSERT_EQ(int(out.size()), row.deliveries);
        if (out.empty()) continue;
        EXPECT_EQ(out[0].toSid, teacher.sid);
        const auto& speaker = std::get<signal::SpeakersChanged>(out[0].message).speakers.at(0);
        EXPECT_EQ(speaker.participantSid, visitor.sid);
        EXPECT_EQ(speaker.active, row.active);
        // The expected level is the clamped one: 1.0 for the row asking for 4.
        EXPECT_FLOAT_EQ(speaker.level, float(std::min(row.level, 1.0)));
    }
    Deliveries none;
    // An identity not in the room changes nothing and returns false.
    EXPECT_FALSE(book.setLevel(kClass, "nobody", 0.5, none));

    EXPECT_TRUE(book.setNet(kClass, "visitor-1", {ConnectionQuality::Poor, 0.2}));
    EXPECT_FALSE(book.setNet(kClass, "nobody", {}));
    const auto quality = book.qualityFor(teacher.sid);
    ASSERT_EQ(quality.updates.size(), 2);
    // Entries follow join order, so the teacher comes first and the visitor second.
    EXPECT_EQ(quality.updates[0].participantSid, teacher.sid);
    EXPECT_EQ(quality.updates[0].quality, ConnectionQuality::Excellent);
    EXPECT_EQ(quality.updates[1].participantSid, visitor.sid);
    EXPECT_EQ(quality.updates[1].quality, ConnectionQuality::Poor);
    // Poor scores 2.0 against Excellent's 4.5.
    EXPECT_LT(quality.updates[1].score, quality.updates[0].score);
}

TEST_F(MediaRoomBookTest, RoomsLastWhileSomeoneIsIn) {
    const auto teacher = join("gv-huong");
    const auto student = join("hs3a01");
    // The student is detached, so its kept place should hold the room open after the teacher
    // leaves.
    book.detach(student.sid);
    const QString firstRoom = teacher.join.room.sid;
    // The detached student is not connected, so the teacher's leave reaches no one.
    EXPECT_EQ(updatesTo(book.leave(teacher.sid, DisconnectReason::ClientInitiated), student.sid), QStringList{});
    ASSERT_NE(book.room(kClass), nullptr);  // the student's place is still kept
    time.advance(20'000);
    book.expire();
    // Once the student's place runs out the room is empty and is dropped.
    EXPECT_EQ(book.room(kClass), nullptr);
    // A join after the drop creates a new room with a new sid.
    EXPECT_NE(join("gv-huong").join.room.sid, firstRoom);

    const auto other = join("hs3a01");
    join("visitor-2", kClass, true);
    const std::vector<QString> connected = book.deleteRoom(kClass);
    // Only connected members are returned: the teacher and the student, not the scripted visitor.
    EXPECT_EQ(connected.size(), 2u);  // the teacher and the student; the visitor has no connection
    EXPECT_EQ(book.room(kClass), nullptr);
    // Members go with the deleted room, so their sids are no longer found.
    EXPECT_EQ(book.member(other.sid), nullptr);
}

} // namespace
} // namespace vl::devserver::media
