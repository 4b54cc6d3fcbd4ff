/*
 * Checks ParticipantVersions against one fixed join response: me at 3, a at 5, and b unversioned.
 * The tests cover which entries of an update survive, that a dropped one is logged, that versions
 * carry across updates but are forgotten on reset, and the count that dropStale returns.
 */
#include "room/signal/participant_versions.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::room::signal {
namespace {

// Builds a participant with only sid, identity, version and state set. The version check reads
// only the sid and version, so the state matters only to the reader of a test.
Participant at(const char* sid, quint32 version, ParticipantState state = ParticipantState::Active) {
    Participant p;
    p.sid = QString::fromLatin1(sid);
    p.identity = QStringLiteral("id-") + p.sid;
    p.version = version;
    p.state = state;
    return p;
}

JoinResponse join() {
    JoinResponse j;
    j.participant = at("me", 3);
    j.otherParticipants = {at("a", 5), at("b", 0)};
    return j;
}

// Runs dropStale on an update made of `participants` and lists what stayed as sid@version, e.g.
// a@6, so each expectation reads as a plain list.
QStringList keptOf(ParticipantVersions& versions, QList<Participant> participants) {
    ParticipantUpdate update{std::move(participants)};
    versions.dropStale(update);
    QStringList kept;
    for (const Participant& p : update.participants) kept.append(p.sid + QLatin1Char('@') + QString::number(p.version));
    return kept;
}

TEST(ParticipantVersions, OlderStatesThanTheNewestSeenAreDropped) {
    const struct {
        const char* name;
        QList<Participant> update;
        QStringList kept;
    } cases[] = {
        {"older than the join", {at("a", 4)}, {}},
        {"the same version again", {at("a", 5)}, {QStringLiteral("a@5")}},
        {"newer", {at("a", 6)}, {QStringLiteral("a@6")}},
        {"the local participant, older", {at("me", 2)}, {}},
        {"someone not seen before", {at("c", 1)}, {QStringLiteral("c@1")}},
        {"unversioned", {at("a", 0)}, {QStringLiteral("a@0")}},
        {"a mix", {at("a", 1), at("me", 4), at("c", 2)}, {QStringLiteral("me@4"), QStringLiteral("c@2")}},
    };
    // Each case starts from a fresh reset, so no case sees versions remembered by another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParticipantVersions versions;
        versions.reset(join());
        EXPECT_EQ(keptOf(versions, c.update), c.kept);
    }
}

TEST(ParticipantVersions, ALateUpdateDoesNotBringBackSomeoneWhoLeft) {
    ParticipantVersions versions;
    versions.reset(join());
    // Keeping a@7 raises a's newest to 7, so the Active state at 6 below is dropped and the
    // departure is not undone.
    EXPECT_EQ(keptOf(versions, {at("a", 7, ParticipantState::Disconnected)}), QStringList{QStringLiteral("a@7")});

    {
        // The capture covers only the dropped update, so exactly one line must be logged: the line
        // for a@6.
        bridge::testing::LogCapture log;
        EXPECT_EQ(keptOf(versions, {at("a", 6, ParticipantState::Active)}), QStringList{});
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("ignored"))) << log.text().toStdString();
    }
}

TEST(ParticipantVersions, TheNewestSeenIsKeptAcrossUpdatesAndForgottenOnANewJoin) {
    ParticipantVersions versions;
    versions.reset(join());
    EXPECT_EQ(keptOf(versions, {at("c", 9)}), QStringList{QStringLiteral("c@9")});
    // An unversioned state neither counts as older nor lowers what was seen.
    EXPECT_EQ(keptOf(versions, {at("c", 0)}), QStringList{QStringLiteral("c@0")});
    // c@0 was kept but left 9 as the newest, so 8 is still older.
    EXPECT_TRUE(versions.isStale(at("c", 8)));

    // A new signal connection starts from its own join response.
    versions.reset(join());
    // The reset forgot c entirely, while a comes back at 5 from the join, so a@4 is stale again.
    EXPECT_FALSE(versions.isStale(at("c", 8)));
    EXPECT_TRUE(versions.isStale(at("a", 4)));
}

TEST(ParticipantVersions, ReportsHowManyWereDropped) {
    ParticipantVersions versions;
    versions.reset(join());
    ParticipantUpdate update{{at("a", 1), at("a", 2), at("me", 9)}};
    // a@1 and a@2 are both below the join's 5, and me@9 is above 3, so two are dropped and one
    // stays.
    EXPECT_EQ(versions.dropStale(update), 2);
    EXPECT_EQ(update.participants.size(), 1);
}

} // namespace
} // namespace vl::room::signal
