/*
 * Tests the first-password model against the shared model fixture. Each test starts from a
 * teacher's ticket in the store and builds a model with make(), or with sent() when the test needs
 * a valid password already submitted. The test then answers the captured mutation through the fake
 * transport. Assertions read the model's getters, the store, and the fixture's recorders for focus
 * requests, stored tokens, routes and hook events.
 */
#include "app/signin/first_password_model.h"

#include "app/signin/model_test_fixture.h"
#include "app/signin/slip_password.h"

#include <QJsonArray>

namespace vl::signin {
namespace {

using api::testing::FakeTransport;

// The slip password. Only its digest goes into the ticket, as the model expects, and the last case
// of the fix test types it back in.
const char* kSlip = "Slip-Pass-2024";

class FirstPasswordModelTest : public testing::ModelTest {
protected:
    void SetUp() override {
        // A teacher ticket with a three-part name, so the adult rules apply and the name rule is
        // listed.
        frame::PendingSignIn pending;
        pending.ticket = "t-1";
        pending.fullName = QString::fromUtf8("Nguyễn Văn Mật");
        pending.kind = QString("TEACHER");
        pending.slipPassword = slipPasswordDigest(kSlip);
        pending.username = "mat.nguyen";
        store.setPending(pending);
        // The draft user name is cased differently from the ticket's user name. The tests check
        // that it survives going back to sign-in and is cleared only on success.
        store.setDraftUsername("Mat.Nguyen");
        // A return address the successful path must leave in place.
        store.setReturnTo(QString("/lop/abc"));
        store.setSchoolName(QString::fromUtf8("Trường Demo"));
    }

    // Each call builds a fresh model that reads the store's current ticket; focusRequested is
    // recorded into focus.
    std::unique_ptr<FirstPasswordModel> make() {
        FirstPasswordSetup setup;
        setup.api = &cached;
        setup.store = &store;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.hooks = sessionHooks();
        auto model = std::make_unique<FirstPasswordModel>(setup);
        QObject::connect(model.get(), &FirstPasswordModel::focusRequested, [this](const QString& f) { focus << f; });
        return model;
    }

    // A valid new password typed twice and sent.
    std::unique_ptr<FirstPasswordModel> sent(const QString& password = "Hoa-Sen-2024") {
        // Both fields get the same valid password and the form is submitted. After flush, the one
        // request can be read from transport.sent() and answered.
        auto model = make();
        model->setNewPassword(password);
        model->setConfirm(password);
        model->submit();
        flush();
        return model;
    }

    // Wraps the result under the mutation's field name and answers the next pending request.
    void answer(const QJsonObject& result) {
        transport.answerNext(FakeTransport::data({{"completeFirstPasswordChange", result}}));
    }
};

TEST_F(FirstPasswordModelTest, GreetsTheAccountAndListsTheRulesAsTyped) {
    auto model = make();
    // The greeting uses the given name, the last part of "Nguyễn Văn Mật".
    EXPECT_EQ(model->title(), QString::fromUtf8("Chào Mật!"));
    EXPECT_EQ(model->username(), "mat.nguyen");
    model->setNewPassword("Tomato-2024A");
    const QVariantList rules = model->rules();
    // Four rules for an adult with a known name. Index 2 is the name rule because the order is
    // Length, Mix, Name, Slip.
    ASSERT_EQ(rules.size(), 4);
    const QVariantMap name = rules[2].toMap();
    EXPECT_EQ(name["text"].toString(), QString::fromUtf8("Không chứa họ “Nguyễn” hoặc tên “Mật”"));
    EXPECT_FALSE(name["met"].toBool());
    EXPECT_EQ(name["accessibleText"].toString(), QString::fromUtf8("Chưa ổn: Không chứa họ “Nguyễn” hoặc tên “Mật”"));
    // At twelve characters this password meets the length rule even though it breaks the name
    // rule.
    EXPECT_EQ(rules[0].toMap()["accessibleText"].toString(), QString::fromUtf8("Ổn: Có ít nhất 10 ký tự"));
    // No fix text before the first submit.
    EXPECT_TRUE(model->newPasswordError().isEmpty());
}

// With an empty full name, checkPassword adds no name rule, so only three lines show and no name
// rule can block the submit.
TEST_F(FirstPasswordModelTest, AnUnknownNameListsNoNameRule) {
    frame::PendingSignIn pending = *store.pending();
    pending.fullName.clear();
    store.setPending(pending);
    auto model = make();
    QStringList lines;
    for (const QVariant& rule : model->rules()) lines << rule.toMap()["text"].toString();
    EXPECT_EQ(lines, (QStringList{text("password.length"), text("password.mix"), text("password.slip")}));
    model->setNewPassword("Hoa-Sen-2024");
    model->setConfirm("Hoa-Sen-2024");
    model->submit();
    EXPECT_TRUE(model->newPasswordError().isEmpty());
    // Busy means the mutation went out.
    EXPECT_TRUE(model->busy());
}

// Each password's first unmet rule, in list order, is the one whose fix text is expected. So "Ab1"
// shows the length fix, even though it may fail more.
TEST_F(FirstPasswordModelTest, EachUnmetRuleShowsItsFixFromTheFirstSubmitOn) {
    struct Case {
        const char* password;
        QString fix;
    };
    const Case cases[] = {
        {"Ab1", text("password.lengthFix")},
        {"hoa-sen-2024", text("password.mixFix")},
        {"Tomato-2024A", text("password.nameFix", {{"family", QString::fromUtf8("Nguyễn")}, {"given", QString::fromUtf8("Mật")}})},
        {kSlip, text("password.slipFix")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        focus.clear();
        auto model = make();
        model->setNewPassword(c.password);
        model->setConfirm(c.password);
        model->submit();
        EXPECT_EQ(model->newPasswordError(), c.fix);
        EXPECT_EQ(focus, QStringList{"newPassword"});
        EXPECT_FALSE(model->busy());
    }
    // Not one of the failing cases may reach the server.
    flush();
    EXPECT_TRUE(transport.sent().empty());

    // The hint follows the typing once shown.
    auto model = make();
    // The fix text appears from the first submit on and then tracks the typing; ten characters of
    // "Hoa-Sen-20" clear it.
    model->setNewPassword("Ab1");
    model->submit();
    model->setNewPassword("Hoa-Sen-20");
    EXPECT_TRUE(model->newPasswordError().isEmpty());
}

// An empty second field and a differing one get different messages. Editing the second field
// clears the message until the next submit, and nothing is sent.
TEST_F(FirstPasswordModelTest, TheSecondFieldMustMatch) {
    auto model = make();
    model->setNewPassword("Hoa-Sen-2024");
    model->submit();
    EXPECT_EQ(model->confirmError(), text("firstPassword.confirmEmpty"));
    EXPECT_EQ(focus.last(), "confirm");
    model->setConfirm("Hoa-Sen-2025");
    EXPECT_TRUE(model->confirmError().isEmpty());
    model->submit();
    EXPECT_EQ(model->confirmError(), text("firstPassword.confirmDiffers"));
    flush();
    EXPECT_TRUE(transport.sent().empty());
}

TEST_F(FirstPasswordModelTest, AValidPasswordIsSavedAndMyDayOpens) {
    auto model = sent();
    // The busy guard drops this press, so exactly one request goes out.
    model->submit();  // ignored while sending
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->confirmHint(), text("firstPassword.sending"));
    ASSERT_EQ(transport.sent().size(), 1u);
    EXPECT_EQ(last().operationName(), "ClassroomCompleteFirstPassword");
    EXPECT_EQ(last().variables(), QJsonObject({{"input", QJsonObject{{"ticket", "t-1"}, {"newPassword", "Hoa-Sen-2024"}}}}));

    // On OK the token is stored, then the cache is cleared and the app navigates to "/".
    answer({{"status", "OK"}, {"sessionToken", "tok-7"}});
    EXPECT_EQ(storedTokens, QStringList{"tok-7"});
    EXPECT_EQ(events, (QStringList{"clearCache", "navigate /"}));
    // The store is reset only after leaving; the address to reopen stays for "/".
    EXPECT_TRUE(pendingWhenLeaving);
    // After leaving, the ticket and draft user name are gone, while the return address remains.
    EXPECT_FALSE(store.pending());
    EXPECT_TRUE(store.draftUsername().isEmpty());
    EXPECT_EQ(store.returnTo(), std::optional<QString>("/lop/abc"));
    ASSERT_TRUE(store.flash());
    EXPECT_EQ(store.flash()->kind, frame::Flash::Kind::Success);
    EXPECT_EQ(store.flash()->title, QString::fromUtf8("Đã lưu mật khẩu mới — nhớ ghi vào sổ."));
}

TEST_F(FirstPasswordModelTest, ASavedPasswordTheMachineCouldNotKeepSendsBackToSignIn) {
    // The token store refuses, so the test takes the not-kept path.
    tokenStored = false;  // the keyring is locked
    auto model = sent();
    answer({{"status", "OK"}, {"sessionToken", "tok-7"}});
    EXPECT_EQ(storedTokens, QStringList{"tok-7"});
    // No navigation happens: the model stays on screen with the alert and with busy cleared.
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->alertTitle(), text("firstPassword.notKeptTitle"));
    EXPECT_EQ(model->alertText(), text("firstPassword.notKeptText"));
    EXPECT_TRUE(model->alertBackToSignIn());
    EXPECT_TRUE(model->ticketUsed());
    // The server has spent the ticket, so the store's copy is dropped and no success flash is set.
    EXPECT_FALSE(store.pending()) << "the ticket is used up";
    EXPECT_FALSE(store.flash());

    // Another press cannot use the ticket again; the way on is signing in with the new password.
    model->submit();
    flush();
    EXPECT_EQ(transport.sent().size(), 1u);
    EXPECT_EQ(model->alertTitle(), text("firstPassword.notKeptTitle"));
    // The only way on is back to sign-in, with the draft user name kept.
    model->backToSignIn();
    EXPECT_EQ(routes, QStringList{"/dang-nhap"});
    EXPECT_EQ(store.draftUsername(), "Mat.Nguyen");
}

// The device-limit answer drops the ticket, stores the new limit ticket and routes on without
// storing any token.
TEST_F(FirstPasswordModelTest, DeviceLimitMovesTheTicketOn) {
    auto model = sent();
    answer({{"status", "DEVICE_LIMIT_REACHED"},
            {"deviceLimit", QJsonObject{{"ticket", "d-2"}, {"maxDevices", 2},
                                        {"others", QJsonArray{QJsonObject{{"id", "x"}, {"label", "A"}}}}}}});
    EXPECT_EQ(routes, QStringList{"/thiet-bi"});
    EXPECT_FALSE(store.pending());
    ASSERT_TRUE(store.deviceLimit());
    EXPECT_EQ(store.deviceLimit()->ticket, "d-2");
    EXPECT_TRUE(storedTokens.isEmpty());
}

// Each reply is paired with the field error or alert it must produce. The GraphQL status path and
// the refusal path agree on rate limits.
TEST_F(FirstPasswordModelTest, RefusalsAndFailuresSayWhatToDo) {
    auto result = [](const QJsonObject& r) { return FakeTransport::data({{"completeFirstPasswordChange", r}}); };
    const QJsonArray fieldErrors{QJsonObject{{"field", "newPassword"}, {"code", "TOO_SHORT"}, {"message", " Quá ngắn "}}};
    struct Case {
        const char* name;
        api::TransportReply reply;
        QString fieldError;
        QString alertTitle;
        QString alertText;
        bool back;
    };
    const Case cases[] = {
        {"invalid with field errors", result({{"status", "INVALID_NEW_PASSWORD"}, {"message", "M"}, {"fieldErrors", fieldErrors}}),
         QString::fromUtf8("Quá ngắn"), {}, {}, false},
        {"invalid without field errors", result({{"status", "INVALID_NEW_PASSWORD"}, {"message", "M"}, {"fieldErrors", QJsonArray{}}}),
         "M", {}, {}, false},
        {"rate limited", result({{"status", "RATE_LIMITED"}, {"message", "Chờ 5 phút"}, {"fieldErrors", QJsonArray{}}}),
         QString::fromUtf8("Chờ 5 phút"), {}, {}, false},
        {"expired ticket", result({{"status", "TICKET_EXPIRED"}, {"fieldErrors", QJsonArray{}}}),
         {}, text("firstPassword.expiredTitle"), text("firstPassword.expiredText"), true},
        {"refusal rate limited", FakeTransport::refusal("RATE_LIMITED", "Chờ ít phút"), QString::fromUtf8("Chờ ít phút"), {}, {}, false},
        {"other refusal", FakeTransport::refusal("BAD_REQUEST", "used"),
         {}, text("firstPassword.expiredTitle"), text("firstPassword.expiredText"), true},
        {"network", FakeTransport::unreachable(), {}, text("firstPassword.networkTitle"), text("signIn.typedKept"), false},
        {"server", FakeTransport::json(503, {}), {}, text("signIn.serverTitle"), text("signIn.typedKept"), false},
        {"no result", FakeTransport::data({{"completeFirstPasswordChange", QJsonValue::Null}}), {}, text("signIn.serverTitle"), text("signIn.typedKept"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focus.clear();
        auto model = sent();
        transport.answerNext(c.reply);
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(model->newPasswordError(), c.fieldError);
        EXPECT_EQ(model->alertTitle(), c.alertTitle);
        EXPECT_EQ(model->alertText(), c.alertText);
        EXPECT_EQ(model->alertBackToSignIn(), c.back);
        if (!c.fieldError.isEmpty()) {
            EXPECT_EQ(focus, QStringList{"newPassword"});
        }
        EXPECT_TRUE(routes.isEmpty());
        // None of these replies navigates or drops the store's ticket.
        EXPECT_TRUE(store.pending());
    }
}

// A rate-limit message sits under the field until the password is edited.
TEST_F(FirstPasswordModelTest, EditingClearsTheServersWord) {
    auto model = sent();
    answer({{"status", "RATE_LIMITED"}, {"message", "Chờ"}, {"fieldErrors", QJsonArray{}}});
    EXPECT_EQ(model->newPasswordError(), QString::fromUtf8("Chờ"));
    model->setNewPassword("Hoa-Sen-2025");
    EXPECT_TRUE(model->newPasswordError().isEmpty());
}

// After an expired-ticket alert, going back clears the ticket and the notice but keeps the typed
// user name.
TEST_F(FirstPasswordModelTest, BackToSignInDropsTheTicketAndKeepsTheUserName) {
    store.setNotice(frame::SignInNotice::DeviceExpired);
    auto model = sent();
    answer({{"status", "TICKET_EXPIRED"}, {"fieldErrors", QJsonArray{}}});
    model->backToSignIn();
    EXPECT_EQ(routes, QStringList{"/dang-nhap"});
    EXPECT_FALSE(store.pending());
    EXPECT_FALSE(store.notice());
    EXPECT_EQ(store.draftUsername(), "Mat.Nguyen");
}

} // namespace
} // namespace vl::signin
