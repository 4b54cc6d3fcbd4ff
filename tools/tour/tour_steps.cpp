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
    const bool done =
        t.waitFor(QStringLiteral("boot.screen")) && t.shot(QStringLiteral("01-boot"))
        && t.ok(client.navigate(QStringLiteral("/dev/ui")), QStringLiteral("open the gallery"))
        && t.waitFor(QStringLiteral("gallery.screen")) && t.shot(QStringLiteral("02-gallery"))
        && t.ok(client.click(QStringLiteral("gallery.openDialog")), QStringLiteral("open the dialog"))
        && t.waitFor(QStringLiteral("confirm.safe")) && t.shot(QStringLiteral("03-gallery-dialog"))
        && t.ok(client.key(QStringLiteral("Escape")), QStringLiteral("close the dialog"))
        && t.waitGone(QStringLiteral("confirm.safe"))
        && t.ok(client.click(QStringLiteral("gallery.toastWarn")), QStringLiteral("show a toast"))
        && t.waitFor(QStringLiteral("toast.card")) && t.shot(QStringLiteral("04-gallery-toast"))
        && t.ok(client.navigate(QStringLiteral("/dang-nhap")), QStringLiteral("open a later route"))
        && t.waitFor(QStringLiteral("placeholder.screen")) && t.shot(QStringLiteral("05-placeholder"));
    if (!done && error) *error = t.error;
    return t.written;
}

} // namespace vl::tour
