/*
 * Tests for SignInModel that run it against a ClientRig's fake transport and fake time, a real
 * NormalizedCache and CachedApiClient, and an AppStore, with hooks that record what they are asked
 * into lists. A test builds a model with make(), or with readyToSubmit() for step 2, types into
 * it, advances fake time so the 700 ms lookup timer can fire, and flushes before checking what was
 * sent. It then answers the next request with answerLookup, answerLogin or a raw transport reply.
 * Finally it checks the model's properties, what the store holds and the recorded hook calls.
 */
#include "app/signin/sign_in_model.h"

#include "app/signin/slip_password.h"

#include "app/api/api_client.h"
#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/normalized_cache.h"
#include "app/api/testing/client_rig.h"
#include "app/bridge/testing/capture.h"
#include "app/frame/app_store.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace vl::signin {
namespace {

using api::testing::FakeTransport;

// The logo defaults to JSON null, which stands for a school that has no logo.
QJsonObject school(const QString& code, const QString& name, const QJsonValue& logo = QJsonValue::Null) {
    return {{"__typename", "School"}, {"code", code}, {"name", name}, {"logoUrl", logo}};
}

// transport, time, shell, flush() and clientConfig() come from ClientRig, so every test shares one
// fake network and one fake clock with the model.
class SignInModelTest : public ::testing::Test, protected api::testing::ClientRig {
protected:
    // Runs before each test, so every model starts with a device key in the shell's secrets.
    void SetUp() override { shell.secrets = {{"device-key", "dk-1"}}; }

    // Each hook records its call, so a test can see what the model asked the window to do.
    // deviceInfo answers at once with MACOS and a label, which is what the login input in
    // SendsTheLoginInputOnceAndSignsIn expects. storeToken answers with tokenStored, so a test can
    // make the credential store refuse. openStudentApp is only set while withOpener is true.
    std::unique_ptr<SignInModel> make(const QString& rememberedCode = {}, QList<RecentSchoolEntry> recent = {}) {
        SignInSetup setup;
        setup.api = &cached;
        setup.store = &store;
        setup.timers = &time;
        setup.clock = &time.clock();
        setup.texts = &appTable();
        setup.rememberedCode = rememberedCode;
        setup.recentSchools = std::move(recent);
        setup.hooks.deviceInfo = [](auto done) { done("MACOS", QString::fromUtf8("Máy của Hương")); };
        setup.hooks.storeToken = [this](const QString& token, auto done) {
            storedTokens << token;
            done(tokenStored);
        };
        setup.hooks.rememberSchool = [this](const QString& code, const QString& name, const QString&) {
            remembered << code + "|" + name;
        };
        setup.hooks.navigate = [this](const QString& route) { routes << route; };
        if (withOpener)
            setup.hooks.openStudentApp = [this](const QString& url, auto done) {
                opened << url;
                done(appOpens);
            };
        setup.cachedSignedOutReason = cachedReason;
        setup.hooks.forgetSignedOutReason = [this] { ++forgotten; };
        auto model = std::make_unique<SignInModel>(setup);
        QObject::connect(model.get(), &SignInModel::focusRequested, [this](const QString& f) { focus << f; });
        return model;
    }

    // The request most recently sent; tests check sent().size() before reading it.
    const FakeTransport::Sent& last() { return transport.sent().back(); }
    // Answering with JSON null means the school was not found.
    void answerLookup(const QJsonValue& found) { transport.answerNext(FakeTransport::data({{"schoolByCode", found}})); }
    void answerLogin(const QJsonObject& result) { transport.answerNext(FakeTransport::data({{"login", result}})); }
    QString text(const char* key) { return appTable().t(key); }

    // Step 2 with the demo school found and both fields typed.
    std::unique_ptr<SignInModel> readyToSubmit() {
        // A remembered code opens step 2 at once and starts the lookup without the 700 ms wait.
        // After the flush that lookup is the only request sent, which is why a later submit makes
        // the count 2.
        auto model = make("demo");
        flush();
        answerLookup(school("demo", QString::fromUtf8("Trường Demo")));
        // The spaces and capitals are on purpose: the login input must carry "huong.nguyen",
        // trimmed and lowercased, while the field keeps the typed text.
        model->setUsername("  Huong.Nguyen ");
        model->setPassword("Mat-khau 1");
        return model;
    }

    // Members are built in declaration order: the client needs the cache's guard, and cached needs
    // both, so this order must stay.
    api::cache::NormalizedCache cache;
    api::ApiClient client{clientConfig(&cache.guard())};
    api::cache::CachedApiClient cached{client, cache};
    // The store reads the same fake clock as the timers.
    frame::AppStore store{time.clock(), {}};
    QStringList storedTokens, remembered, routes, focus, opened;
    bool appOpens = true;
    bool withOpener = true;
    bool tokenStored = true;  // what the credential store answers
    std::optional<QString> cachedReason;
    // How many times forgetSignedOutReason ran.
    int forgotten = 0;
};

TEST_F(SignInModelTest, LooksTheCodeUp700msAfterTheLastChange) {
    auto model = make();
    EXPECT_EQ(model->step(), 1);
    EXPECT_EQ(model->codeHint(), text("signIn.codeIdle"));
    EXPECT_EQ(model->schoolBanner()->title(), text("signIn.heroTitle"));
    // The second change comes 400 ms after the first and restarts the delay. At 400 + 699 = 1099
    // ms after "de" nothing has been sent, because the 700 ms count from the last change only.
    model->setCode("de");
    time.advance(400);
    model->setCode(" DEMO");
    // The state is Sending as soon as the code is typed, before any request goes out.
    EXPECT_EQ(model->codeState(), CodeState::Sending);
    EXPECT_EQ(model->codeHint(), text("signIn.codeSending"));
    EXPECT_FALSE(model->canContinue());
    time.advance(699);
    flush();
    EXPECT_TRUE(transport.sent().empty());
    time.advance(1);
    flush();
    ASSERT_EQ(transport.sent().size(), 1u);
    EXPECT_EQ(last().operationName(), "ClassroomSchoolByCode");
    // " DEMO" is sent as "demo", trimmed and lowercased.
    EXPECT_EQ(last().variables(), QJsonObject({{"code", "demo"}}));

    answerLookup(school("demo", QString::fromUtf8("Trường Demo")));
    EXPECT_EQ(model->codeState(), CodeState::Ok);
    EXPECT_TRUE(model->codeHint().isEmpty());
    EXPECT_EQ(model->schoolName(), QString::fromUtf8("Trường Demo"));
    EXPECT_EQ(model->schoolBanner()->title(), QString::fromUtf8("Trường Demo"));
    EXPECT_TRUE(model->canContinue());
    model->next();
    EXPECT_EQ(model->step(), 2);
    EXPECT_EQ(focus.last(), "username");
}

TEST_F(SignInModelTest, LookupOutcomesGiveTheirHints) {
    struct Case {
        const char* name;
        api::TransportReply answer;
        CodeState state;
        const char* hint;
        bool error;
        bool canContinue;
    };
    // An unreachable network or a server error still allows continuing and its hint is not an
    // error. Only a missing school blocks step 1.
    const Case cases[] = {
        {"missing", FakeTransport::data({{"schoolByCode", QJsonValue::Null}}), CodeState::Bad, "signIn.codeBad", true, false},
        {"offline", FakeTransport::unreachable(), CodeState::Offline, "signIn.codeOffline", false, true},
        {"server", FakeTransport::refusal("INTERNAL"), CodeState::ServerError, "signIn.codeServerError", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = make();
        model->setCode("demo");
        time.advance(700);
        flush();
        transport.answerNext(c.answer);
        EXPECT_EQ(model->codeState(), c.state);
        EXPECT_EQ(model->codeHint(), text(c.hint));
        EXPECT_EQ(model->codeHintIsError(), c.error);
        EXPECT_EQ(model->canContinue(), c.canContinue);
    }
}

TEST_F(SignInModelTest, FailedLookupIsRetriedAfterTypingOrLeavingButAnsweredOnce) {
    auto model = make();
    model->setCode("demo");
    time.advance(700);
    flush();
    // An unreachable network makes the lookup fail as Offline.
    transport.answerNext(FakeTransport::unreachable());
    EXPECT_EQ(model->codeState(), CodeState::Offline);

    // Leaving the field keeps the failure on screen and looks the code up again in the background.
    model->leaveCode();
    EXPECT_EQ(model->codeState(), CodeState::Offline);
    // leaveCode armed a fresh 700 ms lookup for the same code, so a second request goes out.
    time.advance(700);
    flush();
    ASSERT_EQ(transport.sent().size(), 2u);
    answerLookup(school("demo", "Demo"));
    EXPECT_EQ(model->codeState(), CodeState::Ok);

    // A found code is not asked again.
    model->setCode("demo");
    time.advance(2000);
    EXPECT_EQ(transport.sent().size(), 2u);
}

TEST_F(SignInModelTest, AnswerForACodeNoLongerTypedIsIgnored) {
    auto model = make();
    model->setCode("demo");
    time.advance(700);
    flush();
    model->setCode("other");
    // The answer is about "demo", so it must not mark the code bad or move the step.
    answerLookup(QJsonValue::Null);  // "demo" is missing, but "other" is what is typed
    // "other" still shows Sending because its own timer has not fired yet.
    EXPECT_EQ(model->codeState(), CodeState::Sending);
    EXPECT_EQ(model->step(), 1);
}

TEST_F(SignInModelTest, RememberedCodeOpensStepTwoAndAMissingSchoolSendsBack) {
    auto model = make("demo");
    EXPECT_EQ(model->step(), 2);
    // The school's name is not known yet, so the prompt names the code.
    EXPECT_EQ(model->notYourSchool(), QString::fromUtf8("Không phải demo?"));
    flush();
    ASSERT_EQ(transport.sent().size(), 1u);
    answerLookup(QJsonValue::Null);
    // A remembered code whose school is missing returns the user to step 1, with focus on the code
    // field.
    EXPECT_EQ(model->step(), 1);
    EXPECT_EQ(focus.last(), "code");
}

TEST_F(SignInModelTest, RecentSchoolGoesStraightToStepTwo) {
    // Each recent entry already carries a name, so choosing one needs no lookup.
    auto model = make({}, {{"demo", QString::fromUtf8("Trường Demo"), {}}, {"abc", "ABC", {}}});
    ASSERT_EQ(model->recentSchools().size(), 2);
    model->chooseRecent(0);
    EXPECT_EQ(model->step(), 2);
    EXPECT_EQ(model->schoolName(), QString::fromUtf8("Trường Demo"));
    EXPECT_EQ(model->notYourSchool(), QString::fromUtf8("Không phải Trường Demo?"));
    time.advance(5000);
    flush();
    // No request goes out, even well past the 700 ms delay.
    EXPECT_TRUE(transport.sent().empty());
}

TEST_F(SignInModelTest, EmptyFieldsAreNamedInOrder) {
    auto model = make("demo");
    flush();
    answerLookup(school("demo", "Demo"));
    // The username is checked before the password, and neither check sends a login.
    model->submit();
    EXPECT_EQ(model->usernameError(), text("signIn.usernameEmpty"));
    EXPECT_EQ(focus.last(), "username");
    model->setUsername("huong.nguyen");
    model->submit();
    EXPECT_TRUE(model->usernameError().isEmpty());
    EXPECT_EQ(model->passwordError(), text("signIn.passwordEmpty"));
    EXPECT_EQ(focus.last(), "password");
    // The request count stays at 1, so the field checks stopped the submit before any login was
    // sent.
    EXPECT_EQ(transport.sent().size(), 1u);  // only the lookup

    // An empty code sends the user back to step 1.
    model->changeSchool();
    // An empty code on step 2 sends submit back to step 1 with an error hint, not a login.
    model->setCode("");
    model->submit();
    EXPECT_EQ(model->step(), 1);
    EXPECT_EQ(model->codeHint(), text("signIn.codeEmpty"));
    EXPECT_TRUE(model->codeHintIsError());
}

TEST_F(SignInModelTest, BothEmptyFieldsAreMarkedAndTheFirstTakesFocus) {
    auto model = make("demo");
    flush();
    answerLookup(school("demo", "Demo"));
    model->setUsername("   ");  // blank counts as empty
    model->submit();
    EXPECT_EQ(model->usernameError(), text("signIn.usernameEmpty"));
    EXPECT_EQ(model->passwordError(), text("signIn.passwordEmpty"));
    // Both marks are set, but only the first empty field is asked for focus.
    EXPECT_EQ(focus, QStringList{"username"});
    // Each mark goes with its own field's typing.
    model->setPassword("x");
    EXPECT_TRUE(model->passwordError().isEmpty());
    EXPECT_EQ(model->usernameError(), text("signIn.usernameEmpty"));
    EXPECT_EQ(transport.sent().size(), 1u);  // only the lookup
}

TEST_F(SignInModelTest, SendsTheLoginInputOnceAndSignsIn) {
    store.setReturnTo(QString("/lop/abc"));
    store.setDraftUsername("huong.nguyen");
    auto model = readyToSubmit();
    model->submit();
    // While the first login is busy the second press is ignored, so two requests in total: the
    // lookup and one login.
    model->submit();  // ignored while the first is in flight
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->passwordHint(), text("signIn.sending"));
    ASSERT_EQ(transport.sent().size(), 2u);
    EXPECT_EQ(last().operationName(), "ClassroomLogin");
    const QJsonObject expected{
        {"username", "huong.nguyen"},
        {"password", "Mat-khau 1"},
        {"surface", "CLASSROOM"},
        {"client", "WEB"},
        {"device", QJsonObject{{"platform", "MACOS"}, {"label", QString::fromUtf8("Máy của Hương")}}},
        {"schoolCode", "demo"},
    };
    EXPECT_EQ(last().variables(), QJsonObject({{"input", expected}}));

    // An OK status stores the token, remembers the school with its looked-up name and goes to "/".
    // The return path stays in the store and the draft username is cleared.
    answerLogin({{"status", "OK"}, {"sessionToken", "tok-9"}});
    EXPECT_EQ(storedTokens, QStringList{"tok-9"});
    EXPECT_EQ(remembered, QStringList{QString::fromUtf8("demo|Trường Demo")});
    EXPECT_EQ(routes, QStringList{"/"});
    EXPECT_EQ(store.returnTo(), std::optional<QString>("/lop/abc"));
    EXPECT_TRUE(store.draftUsername().isEmpty());
    EXPECT_FALSE(model->busy());
}

TEST_F(SignInModelTest, AScreenLeftWhileItsSignInIsOutHearsNothingOfIt) {
    // The answer's callback is tied to the screen: run after it, it would act on a freed model.
    auto model = readyToSubmit();
    model->submit();
    ASSERT_EQ(last().operationName(), "ClassroomLogin");
    model.reset();
    answerLogin({{"status", "OK"}, {"sessionToken", "tok-9"}});
    // The flush gives any queued callback a chance to run, so one that outlived the model would
    // show up in the lists.
    flush();
    EXPECT_TRUE(storedTokens.isEmpty());
    EXPECT_TRUE(remembered.isEmpty());
    EXPECT_TRUE(routes.isEmpty());
}

TEST_F(SignInModelTest, AnAcceptedSignInTheMachineCouldNotKeepSaysSoAndSignsInOnTheNextPress) {
    store.setReturnTo(QString("/lop/abc"));
    // The credential store refuses the token, so the accepted sign-in cannot be kept on this
    // machine.
    tokenStored = false;  // the keyring is locked
    auto model = readyToSubmit();
    model->submit();
    answerLogin({{"status", "OK"}, {"sessionToken", "tok-9"}});
    EXPECT_EQ(storedTokens, QStringList{"tok-9"});
    EXPECT_EQ(model->alertTitle(), text("signIn.notKeptTitle"));
    EXPECT_EQ(model->alertText(), text("signIn.notKeptText"));
    EXPECT_FALSE(model->alertRetry()) << "the text names the button to press";
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->username(), "  Huong.Nguyen ");
    // No route is taken and the return path stays, so a later successful press can still use it.
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_EQ(store.returnTo(), std::optional<QString>("/lop/abc"));

    // Unlocked: "Đăng nhập" again signs in.
    tokenStored = true;
    // The submit clears the old alert and sends a new login, which receives a new token.
    model->submit();
    EXPECT_TRUE(model->alertTitle().isEmpty());
    answerLogin({{"status", "OK"}, {"sessionToken", "tok-10"}});
    EXPECT_EQ(storedTokens, (QStringList{"tok-9", "tok-10"}));
    EXPECT_EQ(routes, QStringList{"/"});
}

TEST_F(SignInModelTest, TicketStatusesLeadToTheirScreens) {
    {
        auto model = readyToSubmit();
        model->submit();
        // A password change needs a ticket: the model fills the store's pending entry and goes to
        // the password screen, and no token is stored.
        answerLogin({{"status", "PASSWORD_CHANGE_REQUIRED"},
                     {"passwordChangeTicket", "t-1"},
                     {"pendingAccount", QJsonObject{{"fullName", QString::fromUtf8("Nguyễn Thu Hương")}, {"kind", "TEACHER"}}}});
        EXPECT_EQ(routes.last(), "/doi-mat-khau");
        ASSERT_TRUE(store.pending());
        EXPECT_EQ(store.pending()->ticket, "t-1");
        // The store never holds the typed password, only what tells it apart.
        EXPECT_EQ(store.pending()->slipPassword, slipPasswordDigest("Mat-khau 1"));
        EXPECT_FALSE(store.pending()->slipPassword.contains("Mat-khau"));
        // The pending username is normalized, while the draft username keeps the typed text for
        // the next screen.
        EXPECT_EQ(store.pending()->username, "huong.nguyen");
        EXPECT_EQ(store.draftUsername(), "  Huong.Nguyen ");
        EXPECT_EQ(store.schoolName(), QString::fromUtf8("Trường Demo"));
        EXPECT_TRUE(storedTokens.isEmpty());
    }
    {
        auto model = readyToSubmit();
        model->submit();
        // A device limit fills the store's device-limit entry from the answer, one device for its
        // one "others" item, and goes to the device screen.
        answerLogin({{"status", "DEVICE_LIMIT_REACHED"},
                     {"deviceLimit", QJsonObject{{"ticket", "d-1"}, {"maxDevices", 2},
                                                 {"others", QJsonArray{QJsonObject{{"id", "x"}, {"label", "A"}}}}}}});
        EXPECT_EQ(routes.last(), "/thiet-bi");
        ASSERT_TRUE(store.deviceLimit());
        EXPECT_EQ(store.deviceLimit()->ticket, "d-1");
        EXPECT_EQ(store.deviceLimit()->devices.size(), 1);
    }
}

TEST_F(SignInModelTest, TheNextScreenGetsTheSchoolNameThatArrivesAfterLeaving) {
    auto model = make();
    model->setCode("demo");
    time.advance(700);
    flush();
    // The lookup fails, yet Offline still allows continuing to step 2 with the school unnamed.
    transport.answerNext(FakeTransport::unreachable());  // the school is not known yet
    ASSERT_TRUE(model->canContinue());
    model->next();
    model->setUsername("lan");
    model->setPassword("Slip-1");
    model->submit();
    flush();
    answerLogin({{"status", "PASSWORD_CHANGE_REQUIRED"},
                 {"passwordChangeTicket", "t-1"},
                 {"pendingAccount", QJsonObject{{"fullName", "Lan"}, {"kind", "TEACHER"}}}});
    EXPECT_EQ(routes.last(), "/doi-mat-khau");
    // The pending screen is reached before the school's name is known.
    EXPECT_TRUE(store.schoolName().isEmpty());
    model.reset();  // the sign-in screen is gone
    flush();
    // The lookup answer arrives after the model is destroyed and still names the school in the
    // store. The logo path is stored as the server gave it.
    answerLookup(school("demo", QString::fromUtf8("Trường Demo"), "/logo.png"));
    EXPECT_EQ(store.schoolName(), QString::fromUtf8("Trường Demo"));
    EXPECT_EQ(store.schoolLogo(), std::optional<QString>("/logo.png"));
}

TEST_F(SignInModelTest, RefusedSignInShowsItsAlertAndKeepsTheTypedText) {
    struct Case {
        const char* name;
        api::TransportReply answer;
        QString title;
        QString text;
        bool retry;
    };
    auto login = [](const QJsonObject& result) { return FakeTransport::data({{"login", result}}); };
    // Only the network, server and no-result cases offer a retry. An unknown status shows its
    // trimmed message as the title, or falls back to the invalid-credentials title when there is
    // none. A refusal's code or reason picks the alert the same way a status does.
    const Case cases[] = {
        {"invalid", login({{"status", "INVALID_CREDENTIALS"}}), text("signIn.invalidTitle"), text("signIn.invalidText"), false},
        {"rate", login({{"status", "RATE_LIMITED"}}), text("signIn.rateLimited"), {}, false},
        {"student", login({{"status", "STUDENT_USE_APP"}}), text("signIn.studentTitle"), text("signIn.studentText"), false},
        {"other", login({{"status", "ACCOUNT_DISABLED"}, {"message", " Tài khoản đã bị tắt "}}),
         QString::fromUtf8("Tài khoản đã bị tắt"), {}, false},
        {"other without message", login({{"status", "ACCOUNT_DISABLED"}}), text("signIn.invalidTitle"), {}, false},
        {"network", FakeTransport::unreachable(), text("signIn.networkTitle"), text("signIn.typedKept"), true},
        {"refusal rate", FakeTransport::refusal("RATE_LIMITED", "x"), text("signIn.rateLimited"), {}, false},
        {"device key", FakeTransport::refusal("FORBIDDEN", "no", {{"reason", "DEVICE_KEY_MISSING"}}),
         text("signIn.deviceKeyTitle"), text("signIn.deviceKeyText"), false},
        {"server", FakeTransport::json(502, {}), text("signIn.serverTitle"), text("signIn.typedKept"), true},
        {"no result", FakeTransport::data({{"login", QJsonValue::Null}}), text("signIn.serverTitle"), text("signIn.typedKept"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // routes is a fixture member shared across cases, so it is emptied before each case.
        routes.clear();
        auto model = readyToSubmit();
        model->submit();
        transport.answerNext(c.answer);
        EXPECT_EQ(model->alertTitle(), c.title);
        EXPECT_EQ(model->alertText(), c.text);
        EXPECT_EQ(model->alertRetry(), c.retry);
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(model->username(), "  Huong.Nguyen ");
        // Every case keeps the typed username and neither navigates nor stores a token.
        EXPECT_TRUE(routes.isEmpty());
        EXPECT_TRUE(storedTokens.isEmpty());
    }
}

TEST_F(SignInModelTest, AStudentWithAWaitingSubjectLinkIsOfferedTheApp) {
    // The waiting path has the "/l/" form, which is what makes a student's refusal offer the app.
    store.setReturnTo(QString("/l/toan-6a"));
    auto model = readyToSubmit();
    model->submit();
    answerLogin({{"status", "STUDENT_USE_APP"}});
    EXPECT_EQ(model->alertTitle(), text("signIn.studentTitle"));
    ASSERT_TRUE(model->studentAppAvailable());
    EXPECT_TRUE(model->studentAppNote().isEmpty());

    appOpens = false;
    model->openStudentApp();
    // The link is built from the school code and the waiting path.
    EXPECT_EQ(opened, QStringList{"velinora://demo/edu/l/toan-6a"});
    // A failed open leaves the offer in place with a failure note, so the user can press again.
    EXPECT_EQ(model->studentAppNote(), text("signIn.studentAppFailed"));
    appOpens = true;
    model->openStudentApp();
    EXPECT_EQ(model->studentAppNote(), text("signIn.studentAppOpening"));

    // The next submit drops the offer with the alert.
    model->submit();
    EXPECT_FALSE(model->studentAppAvailable());
    EXPECT_TRUE(model->studentAppNote().isEmpty());
}

TEST_F(SignInModelTest, WithoutAnOpenerTheAppIsReportedNotOpened) {
    // Without the opener hook the app counts as not opened.
    withOpener = false;
    store.setReturnTo(QString("/l/toan-6a"));
    auto model = readyToSubmit();
    model->submit();
    answerLogin({{"status", "STUDENT_USE_APP"}});
    ASSERT_TRUE(model->studentAppAvailable());
    model->openStudentApp();
    EXPECT_EQ(model->studentAppNote(), text("signIn.studentAppFailed"));
}

TEST_F(SignInModelTest, NoAppOfferWithoutASubjectLink) {
    // "/lop/abc" gives no app offer, and pressing the button opens nothing.
    store.setReturnTo(QString("/lop/abc"));
    auto model = readyToSubmit();
    model->submit();
    answerLogin({{"status", "STUDENT_USE_APP"}});
    EXPECT_FALSE(model->studentAppAvailable());
    model->openStudentApp();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SignInModelTest, SignedOutReasonBannerUntilTheNextSubmit) {
    // LOCKED shows as a warning, while USER_CHOICE in the next test shows as info.
    store.setSignedOut(QString("LOCKED"));
    auto model = readyToSubmit();
    EXPECT_EQ(model->banner(), text("signIn.reason.LOCKED"));
    EXPECT_EQ(model->bannerTone(), "warning");
    model->submit();
    EXPECT_TRUE(model->banner().isEmpty());
    // A submit that passes the field checks clears both the banner and the store's signed-out
    // state, and a refused answer does not bring them back.
    EXPECT_FALSE(store.signedOut());
    answerLogin({{"status", "INVALID_CREDENTIALS"}});
    EXPECT_TRUE(model->banner().isEmpty());

    // The banner follows the store's notice even after the reason is gone.
    store.setNotice(frame::SignInNotice::DeviceExpired);
    EXPECT_EQ(model->banner(), text("signIn.deviceExpired"));
}

TEST_F(SignInModelTest, TheSessionReadsReasonIsForgottenByTheWindowOnSubmit) {
    // The reason comes from the session read rather than the store, so the window must be told to
    // forget its copy.
    cachedReason = QString("USER_CHOICE");
    auto model = readyToSubmit();
    EXPECT_EQ(model->banner(), text("signIn.reason.USER_CHOICE"));
    EXPECT_EQ(model->bannerTone(), "info");
    model->setPassword("");
    model->submit();  // stopped at the empty password: the reason stays
    EXPECT_EQ(forgotten, 0);
    model->setPassword("Mat-khau 1");
    model->submit();
    // The hook runs once, on the first submit that gets past the field checks, and later submits
    // do not call it again.
    EXPECT_EQ(forgotten, 1);
    answerLogin({{"status", "INVALID_CREDENTIALS"}});
    model->submit();
    EXPECT_EQ(forgotten, 1);
    EXPECT_TRUE(model->banner().isEmpty());
}

TEST_F(SignInModelTest, AScreenWithoutAClockIsRefusedAtConstruction) {
    // No silent real clock: the greeting and the date would follow the machine, not the test or
    // the school.
    SignInSetup setup;
    setup.api = &cached;
    setup.store = &store;
    setup.timers = &time;
    setup.texts = &appTable();
    // Every other field is set, so the missing clock alone makes the constructor throw.
    EXPECT_THROW(SignInModel(std::move(setup)), std::invalid_argument);
}

} // namespace
} // namespace vl::signin
