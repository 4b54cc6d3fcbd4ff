/*
 * Exercises DeviceLimitModel against a fake transport, a store seeded with ticket d-1 and two
 * devices, and session hooks that record stored tokens, events and routes. Each test makes a
 * model, chooses and submits, and flushes the queued request. It then feeds one answer and checks
 * the model's state, the store and the navigation.
 */
#include "app/signin/device_limit_model.h"

#include "app/signin/model_test_fixture.h"
#include "common/school_time.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace vl::signin {
namespace {

using api::testing::FakeTransport;

// Builds a device as the server sends it; lastSeenAt 03:00Z is 10:00 in the school's zone.
QJsonObject device(const QString& id, const QString& label, const QString& platform = "MACOS") {
    return {{"__typename", "Device"}, {"id", id}, {"label", label}, {"platform", platform},
            {"lastSeenAt", "2026-09-21T03:00:00Z"}, {"current", false}};
}

class DeviceLimitModelTest : public testing::ModelTest {
protected:
    void SetUp() override {
        // Wall clock fixed at 14:00 on the 21st, so the devices' last use that morning reads as
        // today.
        time.clock().setWallMs(*parseServerTime("2026-09-21T14:00:00+07:00"));
        frame::DeviceLimit limit;
        limit.ticket = "d-1";
        // b's IPADOS platform makes its row a tablet.
        limit.devices = QJsonArray{device("a", "MacBook"), device("b", "iPad", "IPADOS")}.toVariantList();
        store.setDeviceLimit(limit);
        // The draft username shows which paths keep the sign-in form and which reset the store.
        store.setDraftUsername("huong");
        store.setSchoolName(QString::fromUtf8("Trường Demo"));
        store.setSchoolLogo(QString("http://127.0.0.1:1/logo.png"));
    }

    // The default limit of 2 matches the two seeded devices.
    std::unique_ptr<DeviceLimitModel> make(int maxDevices = 2) {
        DeviceLimitSetup setup;
        setup.api = &cached;
        setup.store = &store;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.maxDevices = maxDevices;
        setup.hooks = sessionHooks();
        auto model = std::make_unique<DeviceLimitModel>(setup);
        // Records each focusRequested field into focus.
        QObject::connect(model.get(), &DeviceLimitModel::focusRequested, [this](const QString& f) { focus << f; });
        return model;
    }

    // Completes the pending request with a data reply carrying the resolveDeviceLimit object.
    void answer(const QJsonObject& result) { transport.answerNext(FakeTransport::data({{"resolveDeviceLimit", result}})); }
};

TEST_F(DeviceLimitModelTest, ShowsTheOtherDevicesWithNothingChosen) {
    auto model = make();
    // The count comes from the two rows.
    EXPECT_EQ(model->title(), QString::fromUtf8("Tài khoản của bạn đang mở trên 2 máy khác"));
    EXPECT_EQ(model->heroTitle(), QString::fromUtf8("Tối đa 2 máy cùng lúc"));
    const QVariantList devices = model->devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].toMap()["title"].toString(), "MacBook");
    // 03:00Z on the 21st is 10:00 on the same school day as the 14:00 clock.
    EXPECT_EQ(devices[0].toMap()["note"].toString(), QString::fromUtf8("Dùng lần cuối 10:00 hôm nay"));
    EXPECT_TRUE(devices[1].toMap()["tablet"].toBool());
    EXPECT_TRUE(model->chosenId().isEmpty());
    EXPECT_EQ(model->schoolBanner()->schoolName(), QString::fromUtf8("Trường Demo"));
    EXPECT_EQ(model->schoolBanner()->schoolLogo(), "http://127.0.0.1:1/logo.png");
}

TEST_F(DeviceLimitModelTest, PressingWithoutAChoiceAsksForOne) {
    auto model = make();
    model->submit();
    EXPECT_TRUE(model->chooseFirst());
    EXPECT_EQ(focus, QStringList{"device0"});
    flush();
    // Submitting without a choice sends no request.
    EXPECT_TRUE(transport.sent().empty());
    model->choose("b");
    EXPECT_FALSE(model->chooseFirst());
    // An unlisted id leaves the earlier choice.
    model->choose("not-listed");
    EXPECT_EQ(model->chosenId(), "b");
}

TEST_F(DeviceLimitModelTest, SigningTheChosenDeviceOutOpensMyDay) {
    auto model = make();
    model->choose("b");
    model->submit();
    model->submit();  // ignored while sending
    flush();
    // Still busy, because the request has not been answered yet.
    EXPECT_TRUE(model->busy());
    ASSERT_EQ(transport.sent().size(), 1u);
    EXPECT_EQ(last().operationName(), "ClassroomResolveDeviceLimit");
    EXPECT_EQ(last().variables(), QJsonObject({{"ticket", "d-1"}, {"deviceId", "b"}}));

    answer({{"status", "OK"}, {"sessionToken", "tok-3"}});
    EXPECT_EQ(storedTokens, QStringList{"tok-3"});
    // On success the hooks clear the cache and navigate to the root route.
    EXPECT_EQ(events, (QStringList{"clearCache", "navigate /"}));
    EXPECT_TRUE(deviceLimitWhenLeaving);  // the store is reset after leaving
    EXPECT_FALSE(store.deviceLimit());
    EXPECT_TRUE(store.draftUsername().isEmpty());
}

TEST_F(DeviceLimitModelTest, AnOtherMachineSignedOutButThisOneNotKeptSendsBackToSignIn) {
    tokenStored = false;  // the keyring is locked
    auto model = make();
    model->choose("b");
    model->submit();
    flush();
    answer({{"status", "OK"}, {"sessionToken", "tok-3"}});
    EXPECT_EQ(storedTokens, QStringList{"tok-3"});
    // A token that could not be kept opens no route by itself.
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->alertTitle(), text("deviceLimit.notKeptTitle"));
    EXPECT_EQ(model->alertText(), text("deviceLimit.notKeptText"));
    EXPECT_TRUE(model->ticketUsed()) << "the alert offers the way back to sign-in";
    EXPECT_FALSE(store.deviceLimit()) << "the ticket is used up";

    // The used ticket is not sent again; the way on is signing in again.
    model->choose("a");
    model->submit();
    flush();
    // ticketUsed blocks the submit, so only the first request was ever sent.
    EXPECT_EQ(transport.sent().size(), 1u);
    EXPECT_EQ(model->alertTitle(), text("deviceLimit.notKeptTitle"));
    // back() still works after the ticket is spent, and it keeps the draft username.
    model->back();
    EXPECT_EQ(routes, QStringList{"/dang-nhap"});
    EXPECT_EQ(store.draftUsername(), "huong");
}

TEST_F(DeviceLimitModelTest, ARaceReplacesTheListAndAsksAgain) {
    auto model = make();
    QSignalSpy replaced(model.get(), &DeviceLimitModel::listReplaced);
    model->choose("b");
    model->submit();
    flush();
    // The race answer brings ticket d-2, limit 3 and a third device, c.
    answer({{"status", "DEVICE_LIMIT_REACHED"},
            {"deviceLimit", QJsonObject{{"ticket", "d-2"}, {"maxDevices", 3},
                                        {"others", QJsonArray{device("a", "MacBook"), device("c", "Máy mới"), device("b", "iPad")}}}}});
    EXPECT_FALSE(model->busy());
    EXPECT_TRUE(model->listChanged());
    EXPECT_TRUE(model->chosenId().isEmpty());
    EXPECT_EQ(model->devices().size(), 3);
    // maxDevices 3 from the answer replaces the setup's 2.
    EXPECT_EQ(model->heroTitle(), QString::fromUtf8("Tối đa 3 máy cùng lúc"));
    EXPECT_EQ(store.deviceLimit()->ticket, "d-2");
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_TRUE(routes.isEmpty());

    // The new choice goes with the new ticket; a further change shows the line again.
    model->choose("c");
    // Choosing again clears the replaced-list line.
    EXPECT_FALSE(model->listChanged());
    model->submit();
    flush();
    EXPECT_EQ(last().variables(), QJsonObject({{"ticket", "d-2"}, {"deviceId", "c"}}));
    // No maxDevices here, so only the list and ticket change; the line and the signal come back.
    answer({{"status", "DEVICE_LIMIT_REACHED"},
            {"deviceLimit", QJsonObject{{"ticket", "d-3"}, {"others", QJsonArray{device("a", "MacBook")}}}}});
    EXPECT_TRUE(model->listChanged());
    EXPECT_EQ(replaced.count(), 2);
}

TEST_F(DeviceLimitModelTest, AnExpiredTicketReturnsToSignInWithTheNotice) {
    auto model = make();
    model->choose("a");
    model->submit();
    flush();
    answer({{"status", "TICKET_EXPIRED"}});
    EXPECT_EQ(routes, QStringList{"/dang-nhap"});
    EXPECT_FALSE(store.deviceLimit());
    EXPECT_EQ(store.notice(), frame::SignInNotice::DeviceExpired);
    EXPECT_EQ(store.draftUsername(), "huong");
    // No token was stored for an expired ticket.
    EXPECT_TRUE(storedTokens.isEmpty());
}

TEST_F(DeviceLimitModelTest, AnythingElseKeepsTheChoice) {
    // Each reply ends in fail(): an unknown status, a limit answer without a ticket, no
    // connection, a refusal and a server error.
    const api::TransportReply replies[] = {
        FakeTransport::data({{"resolveDeviceLimit", QJsonObject{{"status", "INVALID_CREDENTIALS"}}}}),
        FakeTransport::data({{"resolveDeviceLimit", QJsonObject{{"status", "DEVICE_LIMIT_REACHED"}}}}),  // no new list
        FakeTransport::unreachable(),
        FakeTransport::refusal("BAD_REQUEST", "x"),
        FakeTransport::json(500, {}),
    };
    for (const api::TransportReply& reply : replies) {
        // A fresh model per reply over the same store, which none of these answers touches, so the
        // seeded ticket stays.
        auto model = make();
        model->choose("a");
        model->submit();
        flush();
        transport.answerNext(reply);
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(model->alertTitle(), text("deviceLimit.failedTitle"));
        EXPECT_EQ(model->alertText(), text("deviceLimit.failedText"));
        EXPECT_EQ(model->chosenId(), "a");
        EXPECT_TRUE(routes.isEmpty());
        EXPECT_EQ(store.deviceLimit()->ticket, "d-1");
    }
}

TEST_F(DeviceLimitModelTest, GoingBackDropsTheTicketOnly) {
    auto model = make();
    // Going back before any submit sends nothing and keeps the draft username.
    model->back();
    EXPECT_EQ(routes, QStringList{"/dang-nhap"});
    EXPECT_FALSE(store.deviceLimit());
    EXPECT_EQ(store.draftUsername(), "huong");
    flush();
    EXPECT_TRUE(transport.sent().empty());
}

TEST_F(DeviceLimitModelTest, WithoutAKnownLimitTheOtherDevicesStandForIt) {
    // With limit 0, the two rows stand for the limit.
    auto model = make(0);
    EXPECT_EQ(model->heroTitle(), QString::fromUtf8("Tối đa 2 máy cùng lúc"));
}

} // namespace
} // namespace vl::signin
