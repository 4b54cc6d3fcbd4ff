/*
 * Drives the client app through a fixed list of scenarios against a dev server, taking screenshots
 * of each screen in a chosen situation of the demo school. One Tour value is shared by every
 * scenario: it holds the running client process, the server control used to plant faults, move
 * clocks and issue links, the list of files written and the last error. Each step returns bool and
 * records its reason on failure, so scenarios chain steps with && and the first false ends the
 * chain. runTour calls control.reset() before each scenario and stops at the first failed one.
 */
#include "tools/tour/tour_steps.h"

#include "app/automation/automation_client.h"
#include "tests/support/client_process.h"
#include "tests/support/dev_server_control.h"
#include "tests/support/dev_server_process.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QDir>
#include <QTimeZone>
#include <functional>
#include <memory>

namespace vl::tour {

namespace {

// State shared by all scenarios; every helper returns bool and writes `error` only when it fails,
// so a chain of && keeps the reason of the step that broke it.
struct Tour {
    testing::DevServerProcess& server;
    // Built from `server` in runTour; used to steer the dev server (clock, faults, holds,
    // sessions, media) from outside the client.
    testing::DevServerControl control;
    QString clientPath;
    QString outDir;
    // The one running client; startClient replaces it, and any step that calls client() needs it
    // set first.
    std::unique_ptr<testing::ClientProcess> process;
    // Absolute paths of the screenshots written so far, in the order taken; runTour returns this
    // list even after a failure.
    QStringList written;
    // Message of the latest failure; a later success does not clear it.
    QString error;

    // Dereferences `process` without a check, so it must only run after startClient has set one.
    automation::Client& client() { return process->automation(); }

    // A fresh client (memory-only session, own settings) on `route`, its wall clock `offsetMs` off.
    bool startClient(const QString& route = {}, qint64 offsetMs = 0) {
        // Destroying the old client first means the new one is never built while the previous one
        // still exists.
        process.reset();
        process = std::make_unique<testing::ClientProcess>(clientPath);
        // An empty route leaves the variable unset, so the client opens on its own first screen.
        if (!route.isEmpty()) process->setEnvironment(QStringLiteral("VELINORA_START_ROUTE"), route);
        if (offsetMs != 0) process->setEnvironment(QStringLiteral("VELINORA_CLOCK_OFFSET_MS"), QString::number(offsetMs));
        // The boot cover takes the pointer until it has left.
        if (process->start(server.graphqlUrl(), server.rtUrl())) return waitGone(QStringLiteral("bootCover"));
        // Reached only when start() fails; a start that succeeds returns whatever waitGone gives.
        error = QStringLiteral("the client did not start");
        return false;
    }
    // Reads the answer's "ok" flag; a missing flag reads as false, so the step fails with "what:
    // <error text>".
    bool ok(const QJsonObject& answer, const QString& what) {
        if (answer.value(QStringLiteral("ok")).toBool()) return true;
        error = QStringLiteral("%1: %2").arg(what, answer.value(QStringLiteral("error")).toString());
        return false;
    }
    // Passes `done` through unchanged, setting `error` to `what` only when it is false.
    bool check(bool done, const QString& what) {
        if (!done) error = what;
        return done;
    }
    // Ten seconds by default; slower screens pass a longer timeout.
    bool waitFor(const QString& objectName, int timeoutMs = 10000) {
        return check(client().waitVisible(objectName, timeoutMs), objectName + QStringLiteral(" did not appear"));
    }
    // Uses waitHidden's own default timeout, which this helper cannot change.
    bool waitGone(const QString& objectName) {
        return check(client().waitHidden(objectName), objectName + QStringLiteral(" did not go away"));
    }
    bool click(const QString& objectName) { return ok(client().click(objectName), QStringLiteral("click ") + objectName); }
    bool key(const QString& name) { return ok(client().key(name), QStringLiteral("key ") + name); }
    // Always true so a fixed wait can sit inside a chain of && like any other step.
    bool pause(int ms) {
        client().settle(ms);
        return true;
    }
    bool navigate(const QString& path) { return ok(client().navigate(path), QStringLiteral("open ") + path); }
    // No dedicated client method is used here; it sends a raw "type" command naming the field and
    // the text.
    bool type(const QString& objectName, const QString& text) {
        return ok(client().request({{QStringLiteral("cmd"), QStringLiteral("type")},
                                    {QStringLiteral("objectName"), objectName},
                                    {QStringLiteral("text"), text}}),
                  QStringLiteral("type into ") + objectName);
    }
    // The file is `name`.png inside outDir; it joins `written` only after the screenshot answer
    // reports ok.
    bool shot(const QString& name) {
        client().settle(700);  // let appear animations finish
        const QString file = QDir(outDir).absoluteFilePath(name + QStringLiteral(".png"));
        if (!ok(client().screenshot(file), name)) return false;
        written << file;
        return true;
    }
    // The school code and the credentials, then the submit button.
    bool signIn(const QString& username, const QString& password) {
        // The school code "demo" must bring up the school card before Next is clicked, and step 2
        // must show before the fields are filled.
        return waitFor(QStringLiteral("signIn.step1")) && type(QStringLiteral("signIn.code"), QStringLiteral("demo"))
            && waitFor(QStringLiteral("signIn.schoolCard")) && click(QStringLiteral("signIn.next"))
            && waitFor(QStringLiteral("signIn.step2")) && type(QStringLiteral("signIn.username"), username)
            && type(QStringLiteral("signIn.password"), password) && click(QStringLiteral("signIn.submit"));
    }
};

// The school's wall time `days` after today at `time` (school time, UTC+7 all year).
qint64 schoolTime(qint64 nowMs, int days, QTime time) {
    // A fixed UTC+7 offset of 25,200 s, with no daylight saving to follow.
    const QTimeZone school(7 * 3600);
    // The date is taken in school time, so at 23:30 UTC it is already the next day (06:30 at the
    // school) and `days` counts from there.
    const QDate date = QDateTime::fromMSecsSinceEpoch(nowMs, school).date().addDays(days);
    // Joining that date with `time` in the same fixed zone gives the instant in ms since the
    // epoch.
    return QDateTime(date, time, school).toMSecsSinceEpoch();
}

// Both the school and the client at `wallMs`, then a fresh client.
bool startAt(Tour& t, qint64 wallMs) {
    // The client is moved by the gap between the target and this machine's clock; a target three
    // hours ahead gives an offset of 10,800,000 ms.
    const qint64 offset = wallMs - QDateTime::currentMSecsSinceEpoch();
    // The school's clock is set first; if that fails no client is started and the step fails.
    return t.check(t.control.setClock(wallMs), QStringLiteral("set the school's clock")) && t.startClient({}, offset);
}

// Sign-in, the UI kit's gallery, the not-found and boot screens.
bool signInAndKit(Tour& t) {
    // One client walks through every step: a refused password (the alert must show), then dev
    // routes for the gallery, its dialog closed with Escape, a toast, an unknown path, the boot
    // screen and its slow state (up to 20 s), and the crash route.
    return t.startClient() && t.waitFor(QStringLiteral("signIn.step1")) && t.shot(QStringLiteral("01-sign-in-school"))
        && t.type(QStringLiteral("signIn.code"), QStringLiteral("demo"))
        && t.waitFor(QStringLiteral("signIn.schoolCard")) && t.shot(QStringLiteral("02-sign-in-school-found"))
        && t.click(QStringLiteral("signIn.next"))
        && t.waitFor(QStringLiteral("signIn.step2")) && t.shot(QStringLiteral("03-sign-in-credentials"))
        && t.type(QStringLiteral("signIn.username"), QStringLiteral("huong.nguyen"))
        && t.type(QStringLiteral("signIn.password"), QStringLiteral("saimatkhau"))
        && t.click(QStringLiteral("signIn.submit"))
        && t.waitFor(QStringLiteral("signIn.alert")) && t.shot(QStringLiteral("04-sign-in-refused"))
        && t.navigate(QStringLiteral("/dev/ui"))
        && t.waitFor(QStringLiteral("gallery.screen")) && t.shot(QStringLiteral("05-gallery"))
        && t.click(QStringLiteral("gallery.openDialog"))
        && t.waitFor(QStringLiteral("confirm.safe")) && t.shot(QStringLiteral("06-gallery-dialog"))
        && t.key(QStringLiteral("Escape")) && t.waitGone(QStringLiteral("confirm.safe"))
        && t.click(QStringLiteral("gallery.toastWarn"))
        && t.waitFor(QStringLiteral("toast.card")) && t.shot(QStringLiteral("07-gallery-toast"))
        && t.navigate(QStringLiteral("/khong-co-trang-nay"))
        && t.waitFor(QStringLiteral("notFound.screen")) && t.shot(QStringLiteral("08-not-found"))
        && t.navigate(QStringLiteral("/dev/boot"))
        && t.waitFor(QStringLiteral("boot.screen")) && t.shot(QStringLiteral("09-boot"))
        && t.waitFor(QStringLiteral("boot.slow"), 20000) && t.shot(QStringLiteral("09-boot-slow"))
        && t.navigate(QStringLiteral("/dev/crash"))
        && t.waitFor(QStringLiteral("routeCrash.screen")) && t.shot(QStringLiteral("09-route-crash"));
}

// The session read fails at start: the boot error.
bool bootError(Tour& t) {
    // The 500 on "ClassroomMe" is planted before the client starts, so the session read fails
    // during boot.
    const bool done = t.check(t.control.failWithStatus(QStringLiteral("ClassroomMe"), 500), QStringLiteral("plant a failure"))
        && t.startClient() && t.waitFor(QStringLiteral("bootError.screen"))
        && t.shot(QStringLiteral("10-boot-error"));
    // Runs whether the chain succeeded or not, so the fault does not carry over into later
    // scenarios.
    t.control.clearFaults();
    return done;
}

// The first-password screen, empty and with a password that breaks the rules.
bool firstPassword(Tour& t) {
    // After the first shot, a password is typed so the second shot shows the screen's rule check
    // against it.
    return t.startClient() && t.signIn(QStringLiteral("lan.nguyen"), QStringLiteral("Vln-4827-qx"))
        && t.waitFor(QStringLiteral("firstPassword.screen")) && t.shot(QStringLiteral("11-first-password"))
        && t.type(QStringLiteral("firstPassword.newPassword"), QStringLiteral("lan12345"))
        && t.shot(QStringLiteral("12-first-password-rules"));
}

// The device-limit screen, before and after a device is chosen.
bool deviceLimit(Tour& t) {
    // Waits for the first device row as well as the screen, so the first shot shows the list and
    // the click has a target.
    return t.startClient() && t.signIn(QStringLiteral("hai.pham"), QStringLiteral("Phanmau#2024"))
        && t.waitFor(QStringLiteral("deviceLimit.screen")) && t.waitFor(QStringLiteral("deviceLimit.device0"))
        && t.shot(QStringLiteral("13-device-limit")) && t.click(QStringLiteral("deviceLimit.device0"))
        && t.shot(QStringLiteral("14-device-limit-chosen"));
}

// My Day at three moments of an ordinary demo day (07:30, 09:00, 14:00 and 15:30 lessons).
bool myDayMoments(Tour& t) {
    // Every moment is placed relative to the school's own clock; an unreadable clock fails the
    // scenario at once.
    const auto now = t.control.serverNow();
    if (!t.check(now.has_value(), QStringLiteral("read the school's clock"))) return false;
    struct Moment {
        QTime time;
        const char* name;
    };
    // Each moment falls on the day after today (days = 1) at the given school time.
    const Moment moments[] = {{QTime(7, 0), "15-my-day-morning"},
                              {QTime(9, 10), "16-my-day-during-class"},
                              {QTime(20, 0), "17-my-day-evening"}};
    // Each moment sets both clocks again and starts a new client, so each screenshot shows My Day
    // as first loaded at that hour.
    for (const Moment& m : moments) {
        if (!(startAt(t, schoolTime(*now, 1, m.time)) && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
              && t.waitFor(QStringLiteral("myDay.cards"), 15000) && t.shot(QString::fromLatin1(m.name))))
            return false;
        // With hours 7, 9 and 20, only the first two moments sign out; the evening client stays
        // signed in for the toggle at the end.
        if (m.time.hour() < 20 && !(t.click(QStringLiteral("myDay.signOut")) && t.waitFor(QStringLiteral("signIn.screen"))))
            return false;  // each client is a new device: sign out so the account stays under its limit
    }
    // Acts on the 20:00 client left open by the loop.
    return t.click(QStringLiteral("myDay.upcoming.toggle")) && t.shot(QStringLiteral("18-my-day-coming-days"));
}

// The bodies without cards: no lesson today, no class at all, a parent's account, a failed read.
bool myDayBodies(Tour& t) {
    struct Body {
        const char* username;
        const char* password;
        const char* objectName;
        const char* name;
    };
    // Each row signs in as a different account and waits for the object that its kind of empty
    // body shows.
    const Body bodies[] = {{"nga.trinh", "Butmuc-2468", "myDay.empty", "19-my-day-empty"},
                           {"tam.vu", "Cucgom-1357", "myDay.notEnrolled", "20-my-day-not-enrolled"},
                           {"ph.an", "Mebe-Con-2025", "myDay.parent", "21-my-day-parent"}};
    // A fresh client per account, so no session from the previous row is still signed in.
    for (const Body& b : bodies) {
        if (!(t.startClient() && t.signIn(QString::fromLatin1(b.username), QString::fromLatin1(b.password))
              && t.waitFor(QString::fromLatin1(b.objectName), 15000) && t.shot(QString::fromLatin1(b.name))))
            return false;
    }
    // Signs in as the regular teacher with the My Day read failing (500) to capture the error
    // body.
    const bool done = t.check(t.control.failWithStatus(QStringLiteral("ClassroomMyDay"), 500), QStringLiteral("plant a failure"))
        && t.startClient() && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
        && t.waitFor(QStringLiteral("myDay.error"), 15000) && t.shot(QStringLiteral("22-my-day-error"));
    // Cleared whatever the outcome, as in bootError.
    t.control.clearFaults();
    return done;
}

// The school resets the teacher's password during a class: the next read signs the window out.
bool signedOutBanner(Tour& t) {
    // revokeSessions must report at least one session revoked; then up to 30 s is allowed for the
    // client to notice and show the sign-in screen.
    return t.startClient() && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
        && t.waitFor(QStringLiteral("myDay.cards"), 15000)
        && t.check(t.control.revokeSessions(QStringLiteral("huong.nguyen"), QStringLiteral("PASSWORD_RESET")) > 0,
                   QStringLiteral("revoke the session"))
        && t.waitFor(QStringLiteral("signIn.screen"), 30000) && t.shot(QStringLiteral("23-signed-out-password-reset"));
}

// The window's title on the screen on show, written beside the screenshots (they show no title bar).
bool noteTitle(Tour& t, const QString& screen, const QString& window = {}) {
    // Asks for the current route; with a `window` name the query targets that window instead of
    // the default one.
    QJsonObject route{{QStringLiteral("cmd"), QStringLiteral("route")}};
    if (!window.isEmpty()) route.insert(QStringLiteral("window"), window);
    // The answer's ok flag is not checked; a missing title is written as an empty string.
    const QString title = t.client().request(route).value(QStringLiteral("title")).toString();
    QFile file(QDir(t.outDir).absoluteFilePath(QStringLiteral("titles.txt")));
    // Appending lets several calls add lines to one file; frameScreens deletes it before its first
    // call.
    if (!t.check(file.open(QIODevice::Append | QIODevice::Text), QStringLiteral("write titles.txt"))) return false;
    // One line per call, as "screen: title", encoded in UTF-8.
    file.write((screen + QStringLiteral(": ") + title + u'\n').toUtf8());
    return true;
}

// The development window (the UI kit's gallery in a window of its own), once it shows.
bool secondaryWindowShot(Tour& t, const QString& name) {
    // Adds the window name to a command so it acts on the secondary window.
    const auto inWindow = [](QJsonObject command) {
        command.insert(QStringLiteral("window"), QStringLiteral("dev-window"));
        return command;
    };
    bool shown = false;
    // Polls the gallery screen in the secondary window, settling 200 ms after each try, until it
    // is visible or 15 s have passed.
    for (QDeadlineTimer deadline(15000); !shown && !deadline.hasExpired(); t.client().settle(200))
        shown = t.client().request(inWindow({{QStringLiteral("cmd"), QStringLiteral("find")},
                                             {QStringLiteral("objectName"), QStringLiteral("gallery.screen")}}))
                    .value(QStringLiteral("visible")).toBool();
    if (!t.check(shown, QStringLiteral("the secondary window did not show its screen"))) return false;
    // The same 700 ms settle that shot() uses, so appear animations finish in this window too.
    t.client().settle(700);
    const QString file = QDir(t.outDir).absoluteFilePath(name + QStringLiteral(".png"));
    // The screenshot is requested in the secondary window; the file is recorded only once the
    // answer reports ok.
    if (!t.ok(t.client().request(inWindow({{QStringLiteral("cmd"), QStringLiteral("screenshot")}, {QStringLiteral("path"), file}})),
              name))
        return false;
    t.written << file;
    // The secondary window's title goes to titles.txt after its screenshot.
    return noteTitle(t, QStringLiteral("secondary window"), QStringLiteral("dev-window"));
}

// The frame around the screens: My Day's window title, a screen not built yet and the way back,
// the quiz gate of an assistant, and a secondary window.
bool frameScreens(Tour& t) {
    // Starts titles.txt empty for this run; quizGate, which comes later in runTour, appends its
    // own line after these.
    QFile::remove(QDir(t.outDir).absoluteFilePath(QStringLiteral("titles.txt")));
    return t.startClient() && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
        && t.waitFor(QStringLiteral("myDay.cards"), 15000) && noteTitle(t, QStringLiteral("my day"))
        && t.navigate(QStringLiteral("/class/lop-3a/groups"))
        && t.waitFor(QStringLiteral("notBuilt.screen")) && noteTitle(t, QStringLiteral("not built"))
        && t.shot(QStringLiteral("24-not-built"))
        && t.click(QStringLiteral("frame.back")) && t.waitFor(QStringLiteral("myDay.cards"), 15000)
        && t.navigate(QStringLiteral("/dev/window")) && t.waitFor(QStringLiteral("windowPreview.screen"))
        && t.shot(QStringLiteral("25-window-preview")) && t.click(QStringLiteral("windowPreview.open"))
        && secondaryWindowShot(t, QStringLiteral("26-secondary-window"));
}

// An assistant who is main teacher of no lesson meets the quiz gate.
bool quizGate(Tour& t) {
    // The gate is reached by opening /quizzes after My Day has loaded.
    return t.startClient() && t.signIn(QStringLiteral("maianh.bui"), QStringLiteral("Hocvui-2025"))
        && t.waitFor(QStringLiteral("myDay.cards"), 15000) && t.navigate(QStringLiteral("/quizzes"))
        && t.waitFor(QStringLiteral("quizGate.screen"), 15000) && noteTitle(t, QStringLiteral("quiz gate"))
        && t.shot(QStringLiteral("27-quiz-gate"));
}

// Join links opened in a fresh window: redeeming (held by the school), an early link, a revoked
// link, a locked account, and a malformed token that is never sent.
bool joinScreens(Tour& t) {
    struct Link {
        const char* token;
        const char* name;
    };
    // Keeps the redemption pending so the "entering" state stays on screen long enough to capture.
    if (!t.check(t.control.hold(QStringLiteral("ClassroomRedeemJoinLink"), 1), QStringLiteral("hold the redemption")))
        return false;
    const bool entering = t.startClient(QStringLiteral("/j/tDemo-huong-3a-tieng-viet-dang-hoc-000000000"))
        && t.waitFor(QStringLiteral("join.entering")) && t.shot(QStringLiteral("28-join-entering"));
    // Released before checking the outcome, so a failed capture does not leave the hold in place.
    t.control.release();
    if (!entering) return false;
    // Each token is opened as /j/<token> in a new client; every case must end on join.message.
    const Link links[] = {{"tDemo-huong-3a-tieng-viet-hai-ngay-nua-00000", "29-join-early-link"},
                          {"tDemo-huong-3b-tieng-viet-da-huy-00000000000", "30-join-revoked"},
                          {"tDemo-quang-4a-am-nhac-tai-khoan-khoa-000000", "31-join-account-locked"},
                          {"abc", "32-join-malformed"}};
    for (const Link& l : links) {
        if (!(t.startClient(QStringLiteral("/j/") + QLatin1String(l.token)) && t.waitFor(QStringLiteral("join.message"), 15000)
              && t.shot(QString::fromLatin1(l.name))))
            return false;
    }
    // A link whose class is over.
    const qint64 now = t.control.serverNow().value_or(0);
    // Issued for a window from three hours ago (now − 10,800,000 ms) to one minute ago (now −
    // 60,000 ms), so the link has expired by the time it is opened; an unreadable clock counts
    // from 0.
    const auto expired = t.control.call("POST", QStringLiteral("joinLinks/issue"),
                                        {{"username", "huong.nguyen"}, {"subjectId", "mon-3a-tv"},
                                         {"validFromMs", double(now - 3 * 3'600'000)}, {"validUntilMs", double(now - 60'000)}});
    // The control's own error text is kept with the message.
    if (!t.check(expired.has_value(), QStringLiteral("issue an expired link: ") + t.control.errorString())) return false;
    // The new link's token comes from the issue answer.
    if (!(t.startClient(QStringLiteral("/j/") + expired->value(QStringLiteral("token")).toString())
          && t.waitFor(QStringLiteral("join.message"), 15000) && t.shot(QStringLiteral("32a-join-expired"))))
        return false;
    // The school refusing too many tries, the network failing, the school failing: each with "Thử lại".
    const QString good = QStringLiteral("/j/tDemo-huong-3a-tieng-viet-dang-hoc-000000000");
    // The same operation held above is now made to fail in three ways.
    const QString redeem = QStringLiteral("ClassroomRedeemJoinLink");
    // Each fault is a deferred call, so it is planted only after the previous one is cleared.
    struct Fault {
        std::function<bool()> plant;
        const char* name;
    };
    // The rate limit is planted with a final argument of 1, while the other two faults are planted
    // with no such argument.
    const Fault faults[] = {
        {[&] { return t.control.failWithError(redeem, QStringLiteral("RATE_LIMITED"), {}, {}, 1); }, "32b-join-rate-limited"},
        {[&] { return t.control.dropConnection(redeem); }, "32c-join-network"},
        {[&] { return t.control.failWithStatus(redeem, 500); }, "32d-join-server"},
    };
    for (const Fault& f : faults) {
        // Only one fault is active at a time; the next one starts from a clean server.
        t.control.clearFaults();
        if (!(t.check(f.plant(), QStringLiteral("plant a fault")) && t.startClient(good)
              && t.waitFor(QStringLiteral("join.retry"), 20000) && t.shot(QString::fromLatin1(f.name))))
            return false;
    }
    // Clears the last planted fault before the scenario ends successfully.
    t.control.clearFaults();
    return true;
}

// Another account's join link while signed in; the room check, the room, and the question of a
// second device while the first one teaches.
bool roomEntry(Tour& t) {
    // Shows another account's link while signed in, goes back to My Day, joins the room, then
    // replaces the client with a new one for the same account and tries the room again; the 700 ms
    // pause lets the join button arm.
    return t.startClient() && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
        && t.waitFor(QStringLiteral("myDay.cards"), 15000)
        && t.navigate(QStringLiteral("/j/aDemo-maianh-3a-tieng-viet-tro-giang-00000000"))
        && t.waitFor(QStringLiteral("join.proceed"), 15000) && t.shot(QStringLiteral("33-join-other-account"))
        && t.click(QStringLiteral("join.toMyDay")) && t.waitFor(QStringLiteral("myDay.cards"), 15000)
        && t.navigate(QStringLiteral("/lop/mon-3a-tv/kiem-tra"))
        && t.waitFor(QStringLiteral("roomCheck.join"), 15000) && t.shot(QStringLiteral("34-room-check"))
        && t.click(QStringLiteral("roomCheck.join")) && t.waitFor(QStringLiteral("room.leave"), 15000)
        && t.shot(QStringLiteral("35-room"))
        && t.startClient() && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
        && t.waitFor(QStringLiteral("myDay.cards"), 15000)
        && t.navigate(QStringLiteral("/lop/mon-3a-tv/kiem-tra"))
        && t.waitFor(QStringLiteral("roomCheck.join"), 15000) && t.pause(700)  // the button arms after 500 ms
        && t.click(QStringLiteral("roomCheck.join"))
        && t.waitFor(QStringLiteral("roomCheck.switch"), 15000) && t.shot(QStringLiteral("36-room-check-switch"));
}

// Today's open class of huong.nguyen ("mon-3a-tv"): a teacher link for it, with its session.
std::optional<QJsonObject> openClassLink(Tour& t) {
    // Issues a link for huong.nguyen's "mon-3a-tv"; callers read its "token" and "sessionId"
    // fields.
    const auto issued = t.control.call("POST", QStringLiteral("joinLinks/issue"),
                                       {{"username", "huong.nguyen"}, {"subjectId", "mon-3a-tv"}});
    // On failure the returned optional is empty and `error` holds the reason.
    if (!issued) t.error = QStringLiteral("issue a join link: ") + t.control.errorString();
    return issued;
}

// One lobby knock for the body's session; it fails if the control call returns no answer.
bool knock(Tour& t, const QJsonObject& body) {
    return t.check(t.control.call("POST", QStringLiteral("lobby/knock"), body).has_value(),
                   QStringLiteral("a student knocks: ") + t.control.errorString());
}

// The room's lobby with three students waiting (one back from another device, one who quit the
// focused screen), and the pop-up that lists them.
bool roomLobby(Tour& t) {
    // The link is issued only for its sessionId, which the knocks below must name.
    const std::optional<QJsonObject> link = openClassLink(t);
    if (!link) return false;
    const QString session = link->value(QStringLiteral("sessionId")).toString();
    // The third student left four minutes ago: leftAtMs is now − 240,000 ms.
    const qint64 now = t.control.serverNow().value_or(0);
    // The teacher must be in the room before the knocks, and after the pill text shows an 800 ms
    // pause is taken before its shot; the lobby's third row must appear before the second shot.
    return t.startClient() && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
        && t.waitFor(QStringLiteral("myDay.cards"), 15000) && t.navigate(QStringLiteral("/lop/mon-3a-tv/kiem-tra"))
        && t.waitFor(QStringLiteral("roomCheck.join"), 15000) && t.pause(700) && t.click(QStringLiteral("roomCheck.join"))
        && t.waitFor(QStringLiteral("room.leave"), 15000)
        && knock(t, {{"sessionId", session}, {"fullName", "Nguyễn Minh An"}})
        && knock(t, {{"sessionId", session}, {"fullName", "Trần Bảo Ngọc"}, {"reason", "OTHER_DEVICE"}})
        && knock(t, {{"sessionId", session}, {"fullName", "Lê Hoàng Phúc"}, {"reason", "LEFT_FOCUS"},
                     {"leftAtMs", double(now - 4 * 60'000)}})
        && t.waitFor(QStringLiteral("lobby.pillText"), 15000) && t.pause(800) && t.shot(QStringLiteral("37-room-lobby"))
        && t.click(QStringLiteral("lobby.pillButton")) && t.waitFor(QStringLiteral("lobby.row.2"))
        && t.shot(QStringLiteral("38-room-lobby-waiting"));
}

// A teacher in class by her link: the class ended by its teacher signs the link session out to the
// end screen.
bool linkSessionEnd(Tour& t) {
    // The teacher enters through the link itself; the server ending the session by its id with
    // reason TEACHER must move the client to the join end screen.
    const std::optional<QJsonObject> link = openClassLink(t);
    if (!link) return false;
    return t.startClient(QStringLiteral("/j/") + link->value(QStringLiteral("token")).toString())
        && t.waitFor(QStringLiteral("roomCheck.join"), 20000) && t.pause(700) && t.click(QStringLiteral("roomCheck.join"))
        && t.waitFor(QStringLiteral("room.leave"), 15000) && t.pause(500)
        && t.check(t.control.call("POST", QStringLiteral("classSessions/end"),
                                  {{"sessionId", link->value(QStringLiteral("sessionId"))}, {"reason", "TEACHER"}})
                       .has_value(),
                   QStringLiteral("end the class"))
        && t.waitFor(QStringLiteral("join.toLogin"), 15000) && t.shot(QStringLiteral("39-join-link-session-ended"));
}

// The class's media: the teacher in a room of 24 students (most cameras on), a student on a bad
// network, and the teacher's own signal dropped for 9 s: reconnecting, then back.
bool roomMedia(Tour& t) {
    // Builds the room on the server side after the teacher is on the wall, then captures the three
    // states.
    const std::optional<QJsonObject> link = openClassLink(t);
    if (!link) return false;
    const QString session = link->value(QStringLiteral("sessionId")).toString();
    if (!(t.startClient() && t.signIn(QStringLiteral("huong.nguyen"), QStringLiteral("Bangxanh2025"))
          && t.waitFor(QStringLiteral("myDay.cards"), 15000) && t.navigate(QStringLiteral("/lop/mon-3a-tv/kiem-tra"))
          && t.waitFor(QStringLiteral("roomCheck.join"), 15000) && t.pause(700) && t.click(QStringLiteral("roomCheck.join"))
          && t.waitFor(QStringLiteral("room.wall"), 15000)))
        return false;
    static const char* const kFamily[] = {"Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Vũ", "Đặng", "Bùi"};
    static const char* const kGiven[] = {"Minh An", "Bảo Ngọc", "Gia Huy", "Khánh Linh", "Đức Anh", "Thu Hà",
                                         "Quang Minh", "Ngọc Diệp", "Hải Đăng", "Phương Thảo", "Tuấn Kiệt", "Mai Chi"};
    QString firstStudent;
    // Names come from i % 8 and i % 12, so i = 1 is kFamily[1] with kGiven[1] and i = 8 is
    // kFamily[0] with kGiven[8]; the pairs repeat only every 24, so all 24 names differ. Cameras
    // are off only for i = 5, 10, 15 and 20, leaving 20 of 24 on.
    for (int i = 1; i <= 24; ++i) {
        const QString name = QString::fromUtf8(kFamily[i % 8]) + QLatin1Char(' ') + QString::fromUtf8(kGiven[i % 12]);
        // An empty id is treated as failure to add the participant.
        const QString id = t.control.mediaAddParticipant(session, {}, name, i % 5 != 0);
        if (!t.check(!id.isEmpty(), QStringLiteral("add a student to the media room: ") + t.control.errorString())) return false;
        // Keeps the id from i = 1, the student whose network is degraded below.
        if (firstStudent.isEmpty()) firstStudent = id;
    }
    // The 4.5 s pause before the first shot gives the wall time to fill; the 9 s teacher drop that
    // follows is captured at 8.5 s (reconnecting) and 6 s after that (back).
    if (!(t.check(t.control.mediaSetQuality(session, firstStudent, QStringLiteral("POOR"), 0.2), QStringLiteral("a student's bad network"))
          && t.pause(4500) && t.shot(QStringLiteral("40-room-media-24"))))
        return false;
    // The teacher's signal drops for 9 s: the weak-network banner while the media client reconnects.
    return t.check(t.control.mediaDropSignal(QStringLiteral("gv-huong"), 9) >= 0, QStringLiteral("drop the teacher's signal"))
        && t.pause(8500) && t.shot(QStringLiteral("41-room-media-reconnecting")) && t.pause(6000)
        && t.shot(QStringLiteral("42-room-media-back"));
}

} // namespace

// Scenarios run in table order, sharing one Tour.
QStringList runTour(testing::DevServerProcess& server, const QString& clientPath, const QString& outDir,
                    QString* error, const QStringList& only) {
    // No client exists until a scenario calls startClient.
    Tour t{server, testing::DevServerControl(server), clientPath, outDir, {}, {}, {}};
    struct Scenario {
        const char* name;
        std::function<bool(Tour&)> run;
    };
    // Order matters: quizGate appends to the titles.txt that frameScreens starts fresh.
    const Scenario scenarios[] = {
        {"signInAndKit", signInAndKit}, {"bootError", bootError},     {"firstPassword", firstPassword},
        {"deviceLimit", deviceLimit},   {"myDayMoments", myDayMoments}, {"myDayBodies", myDayBodies},
        {"signedOutBanner", signedOutBanner}, {"frameScreens", frameScreens}, {"quizGate", quizGate},
        {"joinScreens", joinScreens},   {"roomEntry", roomEntry},     {"roomLobby", roomLobby},
        {"linkSessionEnd", linkSessionEnd}, {"roomMedia", roomMedia},
    };
    for (const Scenario& scenario : scenarios) {
        // Names in `only` that match no scenario select nothing.
        if (!only.isEmpty() && !only.contains(QLatin1String(scenario.name))) continue;
        // Each scenario starts from a reset server control.
        t.control.reset();
        if (!scenario.run(t)) {
            // What the window showed when the step failed, to see why.
            if (t.process) t.process->automation().screenshot(QDir(outDir).absoluteFilePath(QStringLiteral("failed.png")));
            // `error` may be null, in which case the message is dropped.
            if (error) *error = QStringLiteral("%1: %2").arg(QLatin1String(scenario.name), t.error);
            // Later scenarios are skipped; shots taken before the failure are still returned.
            break;
        }
    }
    // The last client is destroyed before returning the list of files.
    t.process.reset();
    return t.written;
}

} // namespace vl::tour
