/*
 * Drives SignIn against the built-in demo school in a fresh store, with a fake clock that the
 * tests advance by hand. The fixture reads the seed JSON to learn each account's password. Helpers
 * turn a machine number into a device key and an answer into a status string, so each test signs
 * in from numbered machines and compares statuses. The tests cover login statuses, first-password
 * and device-limit tickets, machine binding, rate limits, school actions that end sessions, and
 * idle expiry.
 */
#include "devserver/domain/sign_in.h"

#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "devserver/domain/account_admin.h"
#include "devserver/domain/demo_school.h"
#include "devserver/domain/secret_tokens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

namespace vl::dev {
namespace {

using testing::FakeClock;


// Each machine number gives its own key. The fixed tail keeps every key long and free of spaces,
// unlike the keys refused in MissingDeviceKeyIsRefused.
QString key(int n) { return QStringLiteral("machine-%1-key-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa").arg(n); }

// A refusal becomes "refused:" plus its reason, so a bad-request refusal with no reason reads just
// "refused:"; a result becomes its status name.
QString statusOf(const LoginAnswer& answer) {
    if (const auto* refusal = std::get_if<Refusal>(&answer)) return QStringLiteral("refused:") + refusal->reason;
    return enumName(std::get<LoginResult>(answer).status);
}

// A refusal where a result was expected fails the test but still returns an empty result, so the
// caller goes on.
LoginResult resultOf(const LoginAnswer& answer) {
    EXPECT_TRUE(std::holds_alternative<LoginResult>(answer)) << statusOf(answer).toStdString();
    return std::holds_alternative<LoginResult>(answer) ? std::get<LoginResult>(answer) : LoginResult{};
}

class SignInTest : public ::testing::Test {
protected:
    // Delegates so that a subclass can pass a different policy.
    SignInTest() : SignInTest(SignInPolicy{}) {}
    // signIn is declared after clock and store, so both exist when it binds to them; the demo
    // school is loaded only afterwards, in the body.
    explicit SignInTest(SignInPolicy policy) : signIn(store, clock, SystemRandom::instance(), policy) {
        const QString error = DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const QJsonObject seed = QJsonDocument::fromJson(DemoSchool::builtInSeed()).object();
        // Passwords come from the seed's accounts and from each class's students, keyed by user
        // name.
        for (const QJsonValue& a : seed.value("accounts").toArray())
            passwords.insert(a.toObject().value("username").toString(), a.toObject().value("password").toString());
        for (const QJsonValue& c : seed.value("classes").toArray())
            for (const QJsonValue& s : c.toObject().value("students").toArray())
                passwords.insert(s.toObject().value("username").toString(), s.toObject().value("password").toString());
    }

    // Every input defaults to the demo school, the web client, the classroom surface and a named
    // macOS machine, with the seeded password unless one is given.
    LoginInput input(const QString& username, std::optional<QString> password = std::nullopt) const {
        LoginInput in;
        in.username = username;
        in.password = password.value_or(passwords.value(username));
        in.schoolCode = QStringLiteral("demo");
        in.client = ClientKind::Web;
        in.surface = Surface::Classroom;
        in.device = DeviceInput{DevicePlatform::MacOs, QStringLiteral("MacBook của cô Hương")};
        return in;
    }

    LoginResult login(const QString& username, int machine) { return resultOf(signIn.login(input(username), key(machine))); }

    QString signedInToken(const QString& username, int machine) {
        const LoginResult result = login(username, machine);
        EXPECT_EQ(enumName(result.status), "OK") << username.toStdString();
        return result.sessionToken;
    }

    FakeClock clock{*parseServerTime(QStringLiteral("2026-09-28T10:07:42+07:00"))};
    SchoolStore store;
    SignIn signIn;
    QHash<QString, QString> passwords;
};

// Each seed account signs in on its own machine, numbered from 101, and must give the status its
// seed entry promises; afterwards every listed status must have been shown at least once.
TEST_F(SignInTest, EverySeedAccountShowsWhatItPromises) {
    const QJsonArray accounts = DemoSchool::seedInfoJson().value("accounts").toArray();
    ASSERT_GE(accounts.size(), 8);
    QSet<QString> shown;
    int machine = 100;
    for (const QJsonValue& entry : accounts) {
        const QJsonObject a = entry.toObject();
        const QString shows = a.value("shows").toString();
        if (shows == QLatin1String("RATE_LIMITED")) continue;  // needs failures first, below
        const LoginAnswer answer = signIn.login(input(a.value("username").toString(), a.value("password").toString()), key(++machine));
        EXPECT_EQ(statusOf(answer), shows) << a.value("username").toString().toStdString();
        shown.insert(shows);
    }
    for (const char* status : {"OK", "PASSWORD_CHANGE_REQUIRED", "DEVICE_LIMIT_REACHED", "STUDENT_USE_APP",
                               "NOT_CONSOLE_ACCOUNT", "INVALID_CREDENTIALS"})
        EXPECT_TRUE(shown.contains(QLatin1String(status))) << status;
}

TEST_F(SignInTest, ResultsCarryTheirFields) {
    const LoginResult ok = login("huong.nguyen", 1);
    // Tokens and tickets come back as 43-character strings, and the store finds the session by the
    // token's digest.
    EXPECT_EQ(ok.sessionToken.size(), 43);
    EXPECT_TRUE(store.session(secretDigest(ok.sessionToken)));
    ASSERT_TRUE(ok.viewer);
    EXPECT_EQ(ok.viewer->fullName, QStringLiteral("Nguyễn Thị Thanh Hương"));
    EXPECT_EQ(ok.viewer->givenName, QStringLiteral("Hương"));
    EXPECT_EQ(ok.viewer->schoolName, QStringLiteral("Trường Tiểu học Velinora Demo"));
    EXPECT_EQ(ok.viewer->kind, AccountKind::Teacher);

    const LoginResult first = login("ha.ly", 2);
    EXPECT_EQ(first.passwordChangeTicket.size(), 43);
    EXPECT_TRUE(first.sessionToken.isEmpty());
    ASSERT_TRUE(first.pendingAccount);
    EXPECT_EQ(first.pendingAccount->givenName, QStringLiteral("Hà"));

    // This account is seeded at its limit of two open machines, so a new machine gets the choice
    // list.
    const LoginResult limit = login("thu.vo", 3);
    ASSERT_TRUE(limit.deviceLimit);
    EXPECT_EQ(limit.deviceLimit->maxDevices, 2);
    EXPECT_TRUE(limit.deviceLimit->current.current);
    EXPECT_EQ(limit.deviceLimit->current.lastSeenAtMs, std::nullopt);
    // The high nibble of byte 6 is the UUID version: the id drawn for machine 3, unknown to the
    // account, is a version 7 UUID.
    EXPECT_EQ(quint8(QUuid::fromString(limit.deviceLimit->current.id).toRfc4122()[6]) >> 4, 7);
    ASSERT_EQ(limit.deviceLimit->others.size(), 2u);
    // Both machines carry the same label; the later-used one comes first, and ids follow creation.
    EXPECT_EQ(limit.deviceLimit->others[0].label, limit.deviceLimit->others[1].label);
    EXPECT_GT(*limit.deviceLimit->others[0].lastSeenAtMs, *limit.deviceLimit->others[1].lastSeenAtMs);
    EXPECT_GT(limit.deviceLimit->others[0].id, limit.deviceLimit->others[1].id);
}

// Each row changes one field of an otherwise valid input and signs in from a new machine. The
// length rows meet at the limit: 60 accented letters pass and 61 are refused. The last row is 63
// raw characters and 59 once cleaned.
TEST_F(SignInTest, StatusByInput) {
    struct Row {
        const char* label;
        std::function<void(LoginInput&)> change;
        const char* expected;
    } rows[] = {
        {"typed user name is trimmed and lower-cased", [](LoginInput& in) { in.username = "  HUONG.Nguyen "; }, "OK"},
        {"school code is normalised", [](LoginInput& in) { in.schoolCode = " Demo "; }, "OK"},
        {"wrong password", [](LoginInput& in) { in.password = "Bangxanh2026"; }, "INVALID_CREDENTIALS"},
        {"password case matters", [](LoginInput& in) { in.password = "bangxanh2025"; }, "INVALID_CREDENTIALS"},
        {"unknown user", [](LoginInput& in) { in.username = "ai.do"; }, "INVALID_CREDENTIALS"},
        {"unknown school", [](LoginInput& in) { in.schoolCode = "khac"; }, "INVALID_CREDENTIALS"},
        {"no school", [](LoginInput& in) { in.schoolCode.reset(); }, "INVALID_CREDENTIALS"},
        {"teacher in the student app", [](LoginInput& in) { in.client = ClientKind::App; }, "APP_STUDENTS_ONLY"},
        {"teacher on the console without a role", [](LoginInput& in) { in.surface = Surface::Console; }, "NOT_CONSOLE_ACCOUNT"},
        {"no device for the classroom", [](LoginInput& in) { in.device.reset(); }, "refused:"},
        {"label of 61 characters", [](LoginInput& in) { in.device->label = QString(61, u'á'); }, "refused:"},
        {"label of 60 characters", [](LoginInput& in) { in.device->label = QString(60, u'á'); }, "OK"},
        {"label within 60 once control characters and spaces are cleaned", [](LoginInput& in) { in.device->label = " Mac\n\x07" + QString(55, u'a') + "  "; }, "OK"},
    };
    int machine = 10;
    for (const Row& row : rows) {
        LoginInput in = input("huong.nguyen");
        row.change(in);
        const LoginAnswer answer = signIn.login(in, key(++machine));
        EXPECT_EQ(statusOf(answer), row.expected) << row.label;
        if (const auto* result = std::get_if<LoginResult>(&answer))
            signIn.logout(result->sessionToken, key(machine));  // keep the account under its machine limit
    }
}

// Tabs, newlines and runs of spaces become single spaces, the control character \x07 is dropped,
// and both ends are trimmed before the label is stored.
TEST_F(SignInTest, LabelsAreStoredAsPeopleSeeThem) {
    LoginInput in = input("huong.nguyen");
    in.device->label = "  MacBook\t của\x07\n cô   Hương ";
    ASSERT_EQ(statusOf(signIn.login(in, key(1))), "OK");
    EXPECT_EQ(store.devicesOf("gv-huong").at(0)->label, QStringLiteral("MacBook của cô Hương"));
}

// A student is admitted through the app. A staff account with a console role signs in there
// without any device, but the same account is refused on the classroom surface. A parent's refusal
// carries a message.
TEST_F(SignInTest, OtherKindsBySurfaceAndClient) {
    LoginInput student = input("hs3a02");
    student.client = ClientKind::App;
    EXPECT_EQ(statusOf(signIn.login(student, key(1))), "OK");

    LoginInput staff = input("trang.le");
    staff.surface = Surface::Console;
    staff.device.reset();
    EXPECT_EQ(statusOf(signIn.login(staff, key(2))), "OK");
    EXPECT_EQ(statusOf(signIn.login(input("trang.le"), key(3))), "NOT_CONSOLE_ACCOUNT");
    EXPECT_FALSE(resultOf(signIn.login(input("ph.hung"), key(4))).message.isEmpty());
}

// An empty key, a short key and one with spaces are each refused as BAD_REQUEST with
// DEVICE_KEY_MISSING before the credentials matter.
TEST_F(SignInTest, MissingDeviceKeyIsRefused) {
    for (const QString& bad : {QString(), QStringLiteral("short"), QStringLiteral("has spaces in it, not base64url")}) {
        const LoginAnswer answer = signIn.login(input("huong.nguyen"), bad);
        ASSERT_TRUE(std::holds_alternative<Refusal>(answer));
        EXPECT_EQ(std::get<Refusal>(answer).reason, "DEVICE_KEY_MISSING");
        EXPECT_EQ(std::get<Refusal>(answer).code, "BAD_REQUEST");
    }
}

// One ticket survives each refused password: first a weak one with three problems in a fixed
// order, then the slip itself. Only the accepted password uses it up.
TEST_F(SignInTest, FirstPasswordIsSetOnceThenTheSlipStopsWorking) {
    const LoginResult pending = login("lan.nguyen", 1);
    ASSERT_EQ(enumName(pending.status), "PASSWORD_CHANGE_REQUIRED");
    const QString ticket = pending.passwordChangeTicket;

    const LoginResult weak = resultOf(signIn.completeFirstPassword(ticket, "lan12", key(1)));
    EXPECT_EQ(enumName(weak.status), "INVALID_NEW_PASSWORD");
    ASSERT_EQ(weak.fieldErrors.size(), 3u);
    EXPECT_EQ(weak.fieldErrors[0].field, "newPassword");
    EXPECT_EQ(weak.fieldErrors[0].code, "TOO_SHORT");
    EXPECT_EQ(weak.fieldErrors[1].code, "MISSING_CHARACTERS");
    EXPECT_EQ(weak.fieldErrors[2].code, "CONTAINS_NAME");

    const LoginResult slip = resultOf(signIn.completeFirstPassword(ticket, passwords.value("lan.nguyen"), key(1)));
    ASSERT_EQ(slip.fieldErrors.size(), 1u);
    EXPECT_EQ(slip.fieldErrors[0].code, "SAME_AS_SLIP");

    const LoginResult done = resultOf(signIn.completeFirstPassword(ticket, "Hoa-Phuong-2025", key(1)));
    EXPECT_EQ(enumName(done.status), "OK");
    EXPECT_EQ(done.sessionToken.size(), 43);
    // Once used, the ticket is gone, so a second attempt reads as expired.
    EXPECT_EQ(statusOf(signIn.completeFirstPassword(ticket, "Hoa-Phuong-2026", key(1))), "TICKET_EXPIRED");

    // The slip stops working for login, and the new password works from a second machine.
    EXPECT_EQ(statusOf(signIn.login(input("lan.nguyen"), key(2))), "INVALID_CREDENTIALS");
    EXPECT_EQ(statusOf(signIn.login(input("lan.nguyen", "Hoa-Phuong-2025"), key(2))), "OK");
}

// Forcing the flag on an account already open on two machines chains both tickets: the password is
// saved first, then admit finds no room and issues a device-limit ticket.
TEST_F(SignInTest, FirstPasswordOnAnAccountAtItsLimitLeadsToTheMachineChoice) {
    store.mutableAccount("gv-hai")->mustChangePassword = true;  // still on the slip, open on two machines
    const LoginResult pending = login("hai.pham", 1);
    ASSERT_EQ(enumName(pending.status), "PASSWORD_CHANGE_REQUIRED");
    const LoginResult limit = resultOf(signIn.completeFirstPassword(pending.passwordChangeTicket, "Bang-Den-2025", key(1)));
    ASSERT_EQ(enumName(limit.status), "DEVICE_LIMIT_REACHED");
    ASSERT_TRUE(limit.deviceLimit);
    EXPECT_EQ(limit.deviceLimit->others.size(), 2u);
    EXPECT_FALSE(store.account("gv-hai")->mustChangePassword);
    EXPECT_EQ(statusOf(signIn.resolveDeviceLimit(limit.deviceLimit->ticket, limit.deviceLimit->others[0].id, key(1))), "OK");
    // Machine 1 is signed in by now, so its later login reuses its own slot and is not counted
    // against itself.
    EXPECT_EQ(statusOf(signIn.login(input("hai.pham", "Bang-Den-2025"), key(1))), "OK");
}

// Each row builds its own store, clock and service from the fixture's time, so rows share no
// tickets, counts or devices. One millisecond before five minutes both tickets work; at exactly
// five minutes both have expired.
TEST_F(SignInTest, TicketsLastFiveMinutes) {
    struct Row {
        qint64 waitMs;
        const char* firstPassword;
        const char* deviceLimit;
    } rows[] = {{5 * kMsPerMinute - 1, "OK", "OK"}, {5 * kMsPerMinute, "TICKET_EXPIRED", "TICKET_EXPIRED"}};
    int machine = 0;
    for (const Row& row : rows) {
        SchoolStore fresh;
        FakeClock time(clock.wallMs());
        ASSERT_TRUE(DemoSchool::loadBuiltIn(fresh, time, SystemRandom::instance()).isEmpty());
        SignIn service(fresh, time, SystemRandom::instance());
        const QString a = key(++machine), b = key(++machine);
        const LoginResult first = resultOf(service.login(input("ha.ly"), a));
        const LoginResult limit = resultOf(service.login(input("hai.pham"), b));
        ASSERT_TRUE(limit.deviceLimit);
        time.advance(row.waitMs);
        EXPECT_EQ(statusOf(service.completeFirstPassword(first.passwordChangeTicket, "Hoa-Sen-2025", a)), row.firstPassword)
            << row.waitMs;
        EXPECT_EQ(statusOf(service.resolveDeviceLimit(limit.deviceLimit->ticket, limit.deviceLimit->others[0].id, b)),
                  row.deviceLimit)
            << row.waitMs;
    }
}

// A ticket presented from a machine other than the one that asked, one used for the other purpose,
// and a made-up one all read TICKET_EXPIRED.
TEST_F(SignInTest, TicketsBelongToTheMachineThatAskedAndToTheirPurpose) {
    const LoginResult first = login("ha.ly", 1);
    const LoginResult limit = login("hai.pham", 2);
    EXPECT_EQ(statusOf(signIn.completeFirstPassword(first.passwordChangeTicket, "Hoa-Sen-2025", key(3))), "TICKET_EXPIRED");
    EXPECT_EQ(statusOf(signIn.resolveDeviceLimit(limit.deviceLimit->ticket, limit.deviceLimit->others[0].id, key(3))),
              "TICKET_EXPIRED");
    EXPECT_EQ(statusOf(signIn.completeFirstPassword(limit.deviceLimit->ticket, "Hoa-Sen-2025", key(2))), "TICKET_EXPIRED");
    EXPECT_EQ(statusOf(signIn.resolveDeviceLimit(first.passwordChangeTicket, "x", key(1))), "TICKET_EXPIRED");
    EXPECT_EQ(statusOf(signIn.resolveDeviceLimit("made-up", "x", key(1))), "TICKET_EXPIRED");
}

// A minute between the two sign-ins gives them different last-seen times, so the older machine
// sorts second in the list.
TEST_F(SignInTest, ChoosingAMachineSignsItOutWithUserChoice) {
    const QString one = signedInToken("huong.nguyen", 1);
    clock.advance(kMsPerMinute);
    const QString two = signedInToken("huong.nguyen", 2);
    const LoginResult limit = login("huong.nguyen", 3);
    ASSERT_TRUE(limit.deviceLimit);
    ASSERT_EQ(limit.deviceLimit->others.size(), 2u);
    const QString firstMachine = limit.deviceLimit->others[1].id;  // used least recently

    const LoginResult in = resultOf(signIn.resolveDeviceLimit(limit.deviceLimit->ticket, firstMachine, key(3)));
    EXPECT_EQ(enumName(in.status), "OK");
    // Ending the chosen session also removes that device record from the store.
    EXPECT_FALSE(store.device(firstMachine));

    // The signed-out machine learns why through both me and authenticate.
    const MeAnswer gone = signIn.me(one, key(1));
    EXPECT_FALSE(gone.me);
    EXPECT_EQ(gone.signedOutReason, SignedOutReason::UserChoice);
    const AuthAnswer refused = signIn.authenticate(one, key(1));
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(std::get<Refusal>(refused).code, "UNAUTHENTICATED");
    EXPECT_EQ(std::get<Refusal>(refused).reason, "SESSION_REVOKED");
    EXPECT_EQ(std::get<Refusal>(refused).revokedReason, SignedOutReason::UserChoice);

    EXPECT_TRUE(signIn.me(two, key(2)).me);
    EXPECT_TRUE(signIn.me(in.sessionToken, key(3)).me);
    // The first resolve used up the device-limit ticket.
    EXPECT_EQ(statusOf(signIn.resolveDeviceLimit(limit.deviceLimit->ticket, firstMachine, key(3))), "TICKET_EXPIRED");
}

// Two machines wait with tickets issued against the same full list, and the first choice wins.
TEST_F(SignInTest, AChoiceThatLostTheRaceGetsTheNewList) {
    signedInToken("huong.nguyen", 1);
    signedInToken("huong.nguyen", 2);
    const LoginResult third = login("huong.nguyen", 3);
    const LoginResult fourth = login("huong.nguyen", 4);
    ASSERT_TRUE(third.deviceLimit && fourth.deviceLimit);
    const QString machineOne = store.sessionOnDevice(secretDigest(key(1)))->deviceId;

    ASSERT_EQ(statusOf(signIn.resolveDeviceLimit(third.deviceLimit->ticket, machineOne, key(3))), "OK");
    // Machine 1 is already gone and machine 3 took its place: machine 4 must choose again.
    const LoginResult again = resultOf(signIn.resolveDeviceLimit(fourth.deviceLimit->ticket, machineOne, key(4)));
    ASSERT_EQ(enumName(again.status), "DEVICE_LIMIT_REACHED");
    ASSERT_TRUE(again.deviceLimit);
    EXPECT_NE(again.deviceLimit->ticket, fourth.deviceLimit->ticket);
    // The new ticket describes the same waiting machine, because its device was carried in the old
    // ticket.
    EXPECT_EQ(again.deviceLimit->current.id, fourth.deviceLimit->current.id);
    QStringList ids;
    for (const DeviceEntry& d : again.deviceLimit->others) ids.append(d.id);
    EXPECT_FALSE(ids.contains(machineOne));
    EXPECT_TRUE(ids.contains(store.sessionOnDevice(secretDigest(key(3)))->deviceId));
    EXPECT_EQ(statusOf(signIn.resolveDeviceLimit(again.deviceLimit->ticket, ids.first(), key(4))), "OK");
}

// The chosen machine logged out on its own before the choice, so nothing is signed out and the
// freed slot lets machine 3 in.
TEST_F(SignInTest, AChosenMachineThatLeftMeanwhileLetsTheWaitingOneIn) {
    const QString one = signedInToken("huong.nguyen", 1);
    signedInToken("huong.nguyen", 2);
    const LoginResult third = login("huong.nguyen", 3);
    const QString machineOne = store.sessionOnDevice(secretDigest(key(1)))->deviceId;
    ASSERT_TRUE(signIn.logout(one, key(1)));
    EXPECT_EQ(statusOf(signIn.resolveDeviceLimit(third.deviceLimit->ticket, machineOne, key(3))), "OK");
}

// A device id of another account is ignored: nothing is signed out, the other account stays in,
// and the waiting machine gets the list again.
TEST_F(SignInTest, AMachineOfAnotherAccountIsNeverSignedOut) {
    const QString huong = signedInToken("huong.nguyen", 1);
    const QString huongMachine = store.sessionOnDevice(secretDigest(key(1)))->deviceId;
    const LoginResult limit = login("hai.pham", 2);
    ASSERT_TRUE(limit.deviceLimit);

    const LoginResult answer = resultOf(signIn.resolveDeviceLimit(limit.deviceLimit->ticket, huongMachine, key(2)));
    EXPECT_EQ(enumName(answer.status), "DEVICE_LIMIT_REACHED");
    EXPECT_TRUE(signIn.me(huong, key(1)).me);
    ASSERT_TRUE(answer.deviceLimit);
    EXPECT_EQ(answer.deviceLimit->others.size(), 2u);
}

// Five wrong passwords for one name block the sixth attempt even with the right password, and the
// wait is the whole 15-minute window, 900 seconds.
TEST_F(SignInTest, RepeatedFailuresAreRateLimited) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statusOf(signIn.login(input("khoa.do", "sai-mat-khau"), key(1))), "INVALID_CREDENTIALS");
    const LoginResult limited = resultOf(signIn.login(input("khoa.do"), key(1)));
    EXPECT_EQ(enumName(limited.status), "RATE_LIMITED");
    EXPECT_EQ(limited.message, QStringLiteral("Đã thử quá nhiều lần. Chờ ít phút rồi thử lại."));
    EXPECT_EQ(limited.retryAfterSeconds, 15 * 60);
    // Other accounts are not affected; the blocked one is free again after the window.
    EXPECT_EQ(statusOf(signIn.login(input("huong.nguyen"), key(2))), "OK");
    // One second before the window ends, the wait rounds up to 1 second; one second later the name
    // is free.
    clock.advance(15 * kMsPerMinute - 1000);
    EXPECT_EQ(resultOf(signIn.login(input("khoa.do"), key(1))).retryAfterSeconds, 1);
    clock.advance(1000);
    EXPECT_EQ(statusOf(signIn.login(input("khoa.do"), key(1))), "OK");
}

// Names with no account are counted too, and the count is shared after trimming and lower-casing.
TEST_F(SignInTest, UnknownUserNamesAreLimitedAlike) {
    for (int i = 0; i < 5; ++i) signIn.login(input("khong.co.ai", "x"), key(1));
    EXPECT_EQ(statusOf(signIn.login(input("Khong.Co.Ai ", "x"), key(1))), "RATE_LIMITED");
}

// A success resets the count, so four failures, a success and four more never reach the limit of
// five.
TEST_F(SignInTest, ASuccessClearsTheCount) {
    for (int i = 0; i < 4; ++i) signIn.login(input("khoa.do", "sai"), key(1));
    EXPECT_EQ(statusOf(signIn.login(input("khoa.do"), key(1))), "OK");
    for (int i = 0; i < 4; ++i) signIn.login(input("khoa.do", "sai"), key(1));
    EXPECT_EQ(statusOf(signIn.login(input("khoa.do"), key(1))), "OK");
}

// A policy where the per-name limit of 100 is never reached, so the account limit of 3 and the
// new-password limit of 2 are the ones that trip.
class SignInPolicyTest : public SignInTest {
protected:
    static SignInPolicy tight() {
        SignInPolicy policy;
        policy.usernameFailures = 100;
        policy.accountFailures = 3;
        policy.newPasswordFailures = 2;
        return policy;
    }
    SignInPolicyTest() : SignInTest(tight()) {}
};

TEST_F(SignInPolicyTest, AccountAndNewPasswordLimits) {
    for (int i = 0; i < 3; ++i) signIn.login(input("khoa.do", "sai"), key(1));
    const LoginResult limited = resultOf(signIn.login(input("khoa.do"), key(1)));
    EXPECT_EQ(enumName(limited.status), "RATE_LIMITED");
    // The wait equals the account window, 60 minutes.
    EXPECT_EQ(limited.retryAfterSeconds, 60 * 60);

    const LoginResult pending = login("lan.nguyen", 2);
    // Two refused first passwords reach the limit, so even an acceptable third one is answered
    // RATE_LIMITED.
    signIn.completeFirstPassword(pending.passwordChangeTicket, "ngan", key(2));
    signIn.completeFirstPassword(pending.passwordChangeTicket, "ngan", key(2));
    const LoginResult blocked = resultOf(signIn.completeFirstPassword(pending.passwordChangeTicket, "Hoa-Sen-2025", key(2)));
    EXPECT_EQ(enumName(blocked.status), "RATE_LIMITED");
    EXPECT_FALSE(blocked.message.isEmpty());
}

// A token presented with another machine's key is not accepted, cannot log out and reveals no
// sign-out reason; the owning machine is unaffected.
TEST_F(SignInTest, SessionsAreBoundToTheirMachine) {
    const QString token = signedInToken("huong.nguyen", 1);
    EXPECT_TRUE(signIn.me(token, key(1)).me);
    const MeAnswer elsewhere = signIn.me(token, key(2));
    EXPECT_FALSE(elsewhere.me);
    EXPECT_FALSE(elsewhere.signedOutReason);
    EXPECT_FALSE(signIn.logout(token, key(2)));
    EXPECT_TRUE(signIn.me(token, key(1)).me);
}

// The Logout reason is kept against machine 1's key: it is answered even with an empty token, not
// for machine 2, and forgotten once any account signs in on machine 1.
TEST_F(SignInTest, LogoutIsRememberedForTheMachineUntilItSignsInAgain) {
    const QString token = signedInToken("huong.nguyen", 1);
    EXPECT_TRUE(signIn.logout(token, key(1)));
    EXPECT_FALSE(signIn.logout(token, key(1)));
    EXPECT_EQ(signIn.me(token, key(1)).signedOutReason, SignedOutReason::Logout);
    EXPECT_EQ(signIn.me(QString(), key(1)).signedOutReason, SignedOutReason::Logout);
    EXPECT_FALSE(signIn.me(QString(), key(2)).signedOutReason);
    signedInToken("minh.tran", 1);
    EXPECT_FALSE(signIn.me(QString(), key(1)).signedOutReason);
}

// Signing another account in on the same machine ends the first account's session and removes its
// device.
TEST_F(SignInTest, AnotherAccountOnTheSameMachineReplacesTheSession) {
    const QString huong = signedInToken("huong.nguyen", 1);
    const QString minh = signedInToken("minh.tran", 1);
    EXPECT_FALSE(signIn.me(huong, key(1)).me);
    EXPECT_TRUE(store.devicesOf("gv-huong").empty());
    ASSERT_TRUE(signIn.me(minh, key(1)).me);
    EXPECT_EQ(signIn.me(minh, key(1)).me->id, "gv-minh");
    // The same account signing in again on the same machine keeps the machine's id.
    const QString machine = store.sessionOnDevice(secretDigest(key(1)))->deviceId;
    signedInToken("minh.tran", 1);
    EXPECT_EQ(store.sessionOnDevice(secretDigest(key(1)))->deviceId, machine);
    EXPECT_EQ(store.devicesOf("gv-minh").size(), 1u);
}

// School actions end sessions with their own reasons. Lowering the limit to 1 signs out the older
// machine. A password reset ends the remaining session and puts the account back on a slip.
// Locking ends a session and makes a pending first-password ticket read as expired.
TEST_F(SignInTest, SchoolActionsSignMachinesOutWithTheirReason) {
    const QString a = signedInToken("huong.nguyen", 1);
    clock.advance(kMsPerMinute);
    const QString b = signedInToken("huong.nguyen", 2);
    EXPECT_EQ(setDeviceLimit(store, "gv-huong", 1, clock.wallMs()), 1);
    EXPECT_EQ(signIn.me(a, key(1)).signedOutReason, SignedOutReason::PolicyReduced);
    EXPECT_TRUE(signIn.me(b, key(2)).me);

    ASSERT_TRUE(resetPassword(store, "gv-huong", "Phieu-moi-1", clock.wallMs()));
    EXPECT_EQ(signIn.me(b, key(2)).signedOutReason, SignedOutReason::PasswordReset);
    EXPECT_EQ(statusOf(signIn.login(input("huong.nguyen", "Phieu-moi-1"), key(2))), "PASSWORD_CHANGE_REQUIRED");

    const QString c = signedInToken("minh.tran", 3);
    const LoginResult pending = login("lan.nguyen", 4);
    ASSERT_TRUE(lockAccount(store, "gv-minh", clock.wallMs()));
    EXPECT_EQ(signIn.me(c, key(3)).signedOutReason, SignedOutReason::Locked);
    EXPECT_EQ(statusOf(signIn.login(input("minh.tran"), key(3))), "INVALID_CREDENTIALS");
    ASSERT_TRUE(lockAccount(store, "gv-lan", clock.wallMs()));
    EXPECT_EQ(statusOf(signIn.completeFirstPassword(pending.passwordChangeTicket, "Hoa-Sen-2025", key(4))), "TICKET_EXPIRED");
}

// The use at 29 days restarts the idle window. Thirty more days without use reach exactly the
// limit and expire the session, and me then reports Expired for the machine.
TEST_F(SignInTest, IdleSessionsExpire) {
    const QString token = signedInToken("huong.nguyen", 1);
    clock.advance(29LL * 24 * 60 * kMsPerMinute);
    EXPECT_TRUE(signIn.me(token, key(1)).me);  // using it keeps it alive
    clock.advance(30LL * 24 * 60 * kMsPerMinute);
    const AuthAnswer refused = signIn.authenticate(token, key(1));
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(std::get<Refusal>(refused).reason, "SESSION_EXPIRED");
    EXPECT_EQ(signIn.me(token, key(1)).signedOutReason, SignedOutReason::Expired);
}

// With no token the refusal is UNAUTHENTICATED. With no key, the key check comes first, so even a
// valid token gets DEVICE_KEY_MISSING.
TEST_F(SignInTest, AuthenticateWithoutTokenOrKey) {
    const AuthAnswer noToken = signIn.authenticate(QString(), key(1));
    ASSERT_TRUE(std::holds_alternative<Refusal>(noToken));
    EXPECT_EQ(std::get<Refusal>(noToken).code, "UNAUTHENTICATED");
    const AuthAnswer noKey = signIn.authenticate(signedInToken("huong.nguyen", 1), QString());
    ASSERT_TRUE(std::holds_alternative<Refusal>(noKey));
    EXPECT_EQ(std::get<Refusal>(noKey).reason, "DEVICE_KEY_MISSING");
}

} // namespace
} // namespace vl::dev
