#pragma once
// The device-limit screen: the account is open on as many machines as it may be, so the user
// picks one to sign out, and this machine gets in in its place.
#include <QtQml/qqmlregistration.h>
#include "app/frame/app_store.h"
#include "app/signin/device_list.h"
#include "app/signin/school_banner_model.h"
#include "app/signin/session_hooks.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

namespace vl {
class Clock;
class TextTable;
namespace api { struct ApiResult; }
namespace api::cache { class CachedApiClient; }
}

namespace vl::signin {

struct DeviceLimitSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::AppStore* store = nullptr;  // holds the device-limit ticket and list (`deviceLimit`)
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;      // "today", "yesterday" and the banner; required
    // The account's limit from the sign-in result; 0 when not known, and the number of other
    // devices (which the limit was reached with) stands in for it.
    int maxDevices = 0;
    SessionHooks hooks;
};

class DeviceLimitModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DeviceLimitModel)
    QML_UNCREATABLE("Made by the window for its screen.")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString heroTitle READ heroTitle NOTIFY changed)
    // The other devices in the server's order: `id`, `title`, `note`, `tablet`. The machine in
    // hand is not among them; the screen shows it first, not selectable.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(QString chosenId READ chosenId NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // "Chọn một máy ở trên trước." after pressing the button without a choice.
    Q_PROPERTY(bool chooseFirst READ chooseFirst NOTIFY changed)
    // The list was replaced because another machine got in meanwhile.
    Q_PROPERTY(bool listChanged READ listChanged NOTIFY changed)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)
    Q_PROPERTY(QString alertText READ alertText NOTIFY changed)
    // The other machine was signed out with the ticket, but this machine could not keep the
    // sign-in: the list is done with, and the alert offers "Về trang đăng nhập" (back()).
    Q_PROPERTY(bool ticketUsed READ ticketUsed NOTIFY changed)
    // The school banner: the store's school, else the screen's hero title.
    Q_PROPERTY(vl::signin::SchoolBannerModel* schoolBanner READ schoolBanner CONSTANT)
public:
    explicit DeviceLimitModel(DeviceLimitSetup setup, QObject* parent = nullptr);
    ~DeviceLimitModel() override;

    // False without a device-limit ticket: the route then goes back to sign-in.
    bool hasTicket() const { return !ticket_.isEmpty(); }

    QString title() const;
    QString heroTitle() const;
    QVariantList devices() const;
    const QList<DeviceRow>& rows() const { return rows_; }
    QString chosenId() const { return chosenId_; }
    bool busy() const { return busy_; }
    bool chooseFirst() const { return chooseFirst_; }
    bool listChanged() const { return listChanged_; }
    QString alertTitle() const { return alertTitle_; }
    QString alertText() const { return alertText_; }
    bool ticketUsed() const { return ticketUsed_; }
    SchoolBannerModel* schoolBanner() const { return schoolBanner_; }

    Q_INVOKABLE void choose(const QString& deviceId);
    Q_INVOKABLE void submit();
    // "Không, quay lại": drops the ticket and returns to sign-in; the session is not touched.
    Q_INVOKABLE void back();

signals:
    void changed();
    void devicesChanged();
    // Moves focus: "device0" (the first device of the list).
    void focusRequested(const QString& field);
    // The list changed under the user (again); screen readers hear the line once more.
    void listReplaced();

private:
    void load(const frame::DeviceLimit& limit);
    void onAnswer(const api::ApiResult& result);
    void fail();
    QString t(const QString& key) const;

    DeviceLimitSetup setup_;
    const Clock* clock_;
    SchoolBannerModel* const schoolBanner_;
    QString ticket_;
    int maxDevices_ = 0;
    QList<DeviceRow> rows_;
    QString chosenId_;
    bool busy_ = false;
    bool chooseFirst_ = false;
    bool listChanged_ = false;
    QString alertTitle_;
    QString alertText_;
    bool ticketUsed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vl::signin
