/*
 * Drives LastWins through a hand-completed server to check which values reach it, that the wanted
 * value clears when sends finish or fail, and that repeated or late answers change nothing.
 */
#include "rt/last_wins.h"

#include "common/testing/qt_printers.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace vl::rt {
namespace {

// A switch whose sends the test completes by hand.
struct SlowServer {
    std::vector<bool> sent;
    // Done callbacks of sends not yet answered, completed oldest first by complete.
    std::vector<LastWins<bool>::Done> open;

    LastWins<bool>::Send sender() {
        return [this](const bool& value, LastWins<bool>::Done done) {
            sent.push_back(value);
            open.push_back(std::move(done));
        };
    }
    void complete(std::optional<QString> error = std::nullopt) {
        auto done = open.front();
        open.erase(open.begin());
        done(error);
    }
};

TEST(LastWins, PressesDuringOneSlowSendEndAtTheLastPress) {
    struct Case {
        const char* name;
        std::vector<bool> presses; // all during the first send
        std::vector<bool> sent;
    };
    // With three presses the last one is true, the value already sent, so nothing more goes out;
    // with two, false differs from the sent true and is sent next.
    const Case cases[] = {
        {"on, off, on sends on once", {true, false, true}, {true}},
        {"on then off sends both", {true, false}, {true, false}},
        {"on, off, on, off", {true, false, true, false}, {true, false}},
        {"a single press", {true}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowServer server;
        LastWins<bool> toggle(server.sender());
        for (bool press : c.presses) {
            toggle.set(press);
            EXPECT_EQ(toggle.wanted(), press); // shown at once
        }
        while (!server.open.empty()) server.complete();
        EXPECT_EQ(server.sent, c.sent);
        EXPECT_FALSE(toggle.wanted().has_value()); // the control follows the server again
        EXPECT_FALSE(toggle.busy());
        EXPECT_EQ(toggle.shown(false), false);
    }
}

TEST(LastWins, AFailedSendClearsTheWantedValueAndReportsTheError) {
    SlowServer server;
    LastWins<bool> toggle(server.sender());
    QStringList errors;
    toggle.setErrorHandler([&](const QString& e) { errors << e; });
    toggle.set(true);
    toggle.set(false);
    // The failure drops the pending false press as well, so only the first send ever reaches the
    // server.
    server.complete(QString("FORBIDDEN"));
    EXPECT_EQ(errors, QStringList{"FORBIDDEN"});
    EXPECT_EQ(server.sent, std::vector<bool>{true});
    EXPECT_FALSE(toggle.wanted().has_value());
    EXPECT_FALSE(toggle.busy());
    EXPECT_EQ(toggle.shown(false), false);
}

TEST(LastWins, ListenersHearEveryChangeAndLateAnswersAreIgnored) {
    SlowServer server;
    LastWins<QString> policy([&](const QString& v, LastWins<QString>::Done done) {
        server.sent.push_back(v == "OPEN");
        server.open.push_back(std::move(done));
    });
    int changes = 0;
    policy.subscribe([&] { ++changes; });
    policy.set("OPEN");    // wanted + busy
    policy.set("MUTED");   // wanted
    EXPECT_EQ(changes, 2);
    // A copy of the first send's callback, kept so it can be answered a second time after
    // complete.
    auto first = server.open.front();
    server.complete();     // sends MUTED
    // Its send number is 1 while the switch is at 2, so this answer is discarded.
    first(std::nullopt);   // the same answer again: ignored
    EXPECT_TRUE(policy.busy());
    server.complete();
    // Two presses, the completion that sent MUTED and the final completion make four changes.
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(policy.busy());
    EXPECT_EQ(server.sent, (std::vector<bool>{true, false}));
}

TEST(LastWins, AnAnswerAfterTheSwitchIsGoneIsHarmless) {
    SlowServer server;
    {
        LastWins<bool> toggle(server.sender());
        toggle.set(true);
    }
    // The destroyed switch cleared its self pointer, so the callback returns without touching it.
    server.complete();
}

} // namespace
} // namespace vl::rt
