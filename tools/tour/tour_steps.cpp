#include "tools/tour/tour_steps.h"

#include "app/automation/automation_client.h"

#include <QDir>

namespace vl::tour {

namespace {

struct Tour {
    automation::Client& client;
    QString outDir;
    QStringList written;
    QString error;

    bool ok(const QJsonObject& answer, const QString& what) {
        if (answer.value(QStringLiteral("ok")).toBool()) return true;
        error = QStringLiteral("%1: %2").arg(what, answer.value(QStringLiteral("error")).toString());
        return false;
    }
    bool waitFor(const QString& objectName) {
        if (client.waitVisible(objectName)) return true;
        error = QStringLiteral("%1 did not appear").arg(objectName);
        return false;
    }
    bool waitGone(const QString& objectName) {
        if (client.waitHidden(objectName)) return true;
        error = QStringLiteral("%1 did not go away").arg(objectName);
        return false;
    }
    bool shot(const QString& name) {
        client.settle(700); // let appear animations finish
        const QString file = QDir(outDir).absoluteFilePath(name + QStringLiteral(".png"));
        if (!ok(client.screenshot(file), name)) return false;
        written << file;
        return true;
    }
};

} // namespace

QStringList runTour(automation::Client& client, const QString& outDir, QString* error) {
    Tour t{client, outDir, {}, {}};
    auto type = [&](const QString& objectName, const QString& text) {
        return t.ok(client.request({{QStringLiteral("cmd"), QStringLiteral("type")},
                                    {QStringLiteral("objectName"), objectName},
                                    {QStringLiteral("text"), text}}),
                    QStringLiteral("type into ") + objectName);
    };
    const bool done =
        t.waitFor(QStringLiteral("signIn.step1")) && t.shot(QStringLiteral("01-sign-in-school"))
        && type(QStringLiteral("signIn.code"), QStringLiteral("demo"))
        && t.waitFor(QStringLiteral("signIn.schoolCard")) && t.shot(QStringLiteral("02-sign-in-school-found"))
        && t.ok(client.click(QStringLiteral("signIn.next")), QStringLiteral("go to the credentials"))
        && t.waitFor(QStringLiteral("signIn.step2")) && t.shot(QStringLiteral("03-sign-in-credentials"))
        && type(QStringLiteral("signIn.username"), QStringLiteral("huong.nguyen"))
        && type(QStringLiteral("signIn.password"), QStringLiteral("saimatkhau"))
        && t.ok(client.click(QStringLiteral("signIn.submit")), QStringLiteral("sign in with a wrong password"))
        && t.waitFor(QStringLiteral("signIn.alert")) && t.shot(QStringLiteral("04-sign-in-refused"))
        && t.ok(client.navigate(QStringLiteral("/dev/ui")), QStringLiteral("open the gallery"))
        && t.waitFor(QStringLiteral("gallery.screen")) && t.shot(QStringLiteral("05-gallery"))
        && t.ok(client.click(QStringLiteral("gallery.openDialog")), QStringLiteral("open the dialog"))
        && t.waitFor(QStringLiteral("confirm.safe")) && t.shot(QStringLiteral("06-gallery-dialog"))
        && t.ok(client.key(QStringLiteral("Escape")), QStringLiteral("close the dialog"))
        && t.waitGone(QStringLiteral("confirm.safe"))
        && t.ok(client.click(QStringLiteral("gallery.toastWarn")), QStringLiteral("show a toast"))
        && t.waitFor(QStringLiteral("toast.card")) && t.shot(QStringLiteral("07-gallery-toast"))
        && t.ok(client.navigate(QStringLiteral("/khong-co-trang-nay")), QStringLiteral("open an unknown address"))
        && t.waitFor(QStringLiteral("notFound.screen")) && t.shot(QStringLiteral("08-not-found"))
        && t.ok(client.navigate(QStringLiteral("/dev/boot")), QStringLiteral("hold the boot screen"))
        && t.waitFor(QStringLiteral("boot.screen")) && t.shot(QStringLiteral("09-boot"));
    if (!done && error) *error = t.error;
    return t.written;
}

} // namespace vl::tour
