#include "tools/tour/tour_steps.h"

#include "app/automation/automation_client.h"
#include "tests/support/client_process.h"
#include "tests/support/dev_server_control.h"
#include "tests/support/dev_server_process.h"

#include <QDir>
#include <functional>
#include <memory>

namespace vl::tour {

namespace {

struct Tour {
    testing::DevServerProcess& server;
    testing::DevServerControl control;
    QString clientPath;
    QString outDir;
    std::unique_ptr<testing::ClientProcess> process;
    QStringList written;
    QString error;

    automation::Client& client() { return process->automation(); }

    // A fresh client (memory-only session, own settings) on `route`.
    bool startClient(const QString& route = {}) {
        process.reset();
        process = std::make_unique<testing::ClientProcess>(clientPath);
        if (!route.isEmpty()) process->setEnvironment(QStringLiteral("VELINORA_START_ROUTE"), route);
        // The boot cover takes the pointer until it has left.
        if (process->start(server.graphqlUrl(), server.rtUrl())) return waitGone(QStringLiteral("bootCover"));
        error = QStringLiteral("the client did not start");
        return false;
    }
    bool ok(const QJsonObject& answer, const QString& what) {
        if (answer.value(QStringLiteral("ok")).toBool()) return true;
        error = QStringLiteral("%1: %2").arg(what, answer.value(QStringLiteral("error")).toString());
        return false;
    }
    bool check(bool done, const QString& what) {
        if (!done) error = what;
        return done;
    }
    bool waitFor(const QString& objectName, int timeoutMs = 10000) {
        return check(client().waitVisible(objectName, timeoutMs), objectName + QStringLiteral(" did not appear"));
    }
    bool waitGone(const QString& objectName) {
        return check(client().waitHidden(objectName), objectName + QStringLiteral(" did not go away"));
    }
    bool click(const QString& objectName) { return ok(client().click(objectName), QStringLiteral("click ") + objectName); }
    bool key(const QString& name) { return ok(client().key(name), QStringLiteral("key ") + name); }
    bool navigate(const QString& path) { return ok(client().navigate(path), QStringLiteral("open ") + path); }
    bool type(const QString& objectName, const QString& text) {
        return ok(client().request({{QStringLiteral("cmd"), QStringLiteral("type")},
                                    {QStringLiteral("objectName"), objectName},
                                    {QStringLiteral("text"), text}}),
                  QStringLiteral("type into ") + objectName);
    }
    bool shot(const QString& name) {
        client().settle(700);  // let appear animations finish
        const QString file = QDir(outDir).absoluteFilePath(name + QStringLiteral(".png"));
        if (!ok(client().screenshot(file), name)) return false;
        written << file;
        return true;
    }
    // The school code and the credentials, then the submit button.
    bool signIn(const QString& username, const QString& password) {
        return waitFor(QStringLiteral("signIn.step1")) && type(QStringLiteral("signIn.code"), QStringLiteral("demo"))
            && waitFor(QStringLiteral("signIn.schoolCard")) && click(QStringLiteral("signIn.next"))
            && waitFor(QStringLiteral("signIn.step2")) && type(QStringLiteral("signIn.username"), username)
            && type(QStringLiteral("signIn.password"), password) && click(QStringLiteral("signIn.submit"));
    }
};

// Sign-in, the UI kit's gallery, the not-found and boot screens.
bool signInAndKit(Tour& t) {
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
        && t.waitFor(QStringLiteral("boot.screen")) && t.shot(QStringLiteral("09-boot"));
}

// The session read fails at start: the boot error.
bool bootError(Tour& t) {
    const bool done = t.check(t.control.failWithStatus(QStringLiteral("ClassroomMe"), 500), QStringLiteral("plant a failure"))
        && t.startClient() && t.waitFor(QStringLiteral("bootError.screen"))
        && t.shot(QStringLiteral("10-boot-error"));
    t.control.clearFaults();
    return done;
}

} // namespace

QStringList runTour(testing::DevServerProcess& server, const QString& clientPath, const QString& outDir,
                    QString* error) {
    Tour t{server, testing::DevServerControl(server), clientPath, outDir, {}, {}, {}};
    const std::function<bool(Tour&)> scenarios[] = {signInAndKit, bootError};
    for (const auto& scenario : scenarios) {
        t.control.reset();
        if (!scenario(t)) {
            if (error) *error = t.error;
            break;
        }
    }
    t.process.reset();
    return t.written;
}

} // namespace vl::tour
