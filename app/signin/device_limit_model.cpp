/*
 * Drives the device-limit screen from the store's ticket and device list. The constructor loads
 * the rows, choose() records one listed device, and submit() sends the ClassroomResolveDeviceLimit
 * mutation with the ticket and the choice. onAnswer() branches on the answer's status to open the
 * new session, replace the list, return to sign-in with a notice, or show a failure alert. busy_
 * blocks choosing, submitting and going back while a request is out; ticketUsed_ blocks further
 * choosing and submitting once the ticket is spent.
 */
#include "app/signin/device_limit_model.h"

#include "common/required.h"
#include "app/api/cache/cached_api_client.h"
#include "common/clock.h"
#include "text/text_table.h"

#include <algorithm>
#include <QVariantMap>

namespace vl::signin {

DeviceLimitModel::DeviceLimitModel(DeviceLimitSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), clock_(&required(setup_.clock, "the device-limit screen", "a clock")),
      schoolBanner_(new SchoolBannerModel(setup_.texts, *clock_, this)), maxDevices_(setup_.maxDevices) {
    // Without a stored limit the ticket stays empty and hasTicket() reports false.
    if (setup_.store && setup_.store->deviceLimit()) load(*setup_.store->deviceLimit());
    // Must follow load(): with maxDevices 0 the hero title counts the loaded rows.
    schoolBanner_->setFallbackTitle(heroTitle());
    schoolBanner_->followStore(setup_.store);
}

// When the model goes, alive_ is released and the weak copy held by a pending token callback
// expires, so that callback returns early.
DeviceLimitModel::~DeviceLimitModel() { *alive_ = false; }

QString DeviceLimitModel::t(const QString& key) const { return setup_.texts->t(key); }

void DeviceLimitModel::load(const frame::DeviceLimit& limit) {
    ticket_ = limit.ticket;
    // Notes such as "today" are worked out against the wall clock at load time, not when the list
    // is shown.
    rows_ = deviceRows(*setup_.texts, limitDevices(limit.devices), clock_->wallMs());
}

QString DeviceLimitModel::title() const {
    return setup_.texts->t(QStringLiteral("deviceLimitTitle"), {{QStringLiteral("count"), rows_.size()}});
}

QString DeviceLimitModel::heroTitle() const {
    // E.g. maxDevices 0 with two rows gives max 2; maxDevices 3 gives 3 whatever the row count.
    const int max = maxDevices_ > 0 ? maxDevices_ : int(rows_.size());
    return setup_.texts->t(QStringLiteral("deviceLimit.heroTitle"), {{QStringLiteral("max"), max}});
}

QVariantList DeviceLimitModel::devices() const {
    QVariantList list;
    for (const DeviceRow& row : rows_)
        list.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("title"), row.title},
                                {QStringLiteral("note"), row.note},
                                {QStringLiteral("tablet"), row.tablet}});
    return list;
}

void DeviceLimitModel::choose(const QString& deviceId) {
    if (busy_ || ticketUsed_ || deviceId == chosenId_) return;
    const bool known = std::any_of(rows_.begin(), rows_.end(), [&](const DeviceRow& row) { return row.id == deviceId; });
    // An id not among the current rows, such as one from a replaced list, is ignored.
    if (!known) return;
    chosenId_ = deviceId;
    chooseFirst_ = false;
    listChanged_ = false;
    emit changed();
}

void DeviceLimitModel::submit() {
    // Without a ticket or an API client the press does nothing, not even clearing the alert.
    if (busy_ || ticketUsed_ || ticket_.isEmpty() || !setup_.api) return;
    alertTitle_.clear();
    alertText_.clear();
    if (chosenId_.isEmpty()) {
        chooseFirst_ = true;
        emit changed();
        emit focusRequested(QStringLiteral("device0"));
        return;
    }
    // Set before sending, so a second press during the request returns at the guard above.
    busy_ = true;
    emit changed();
    setup_.api->mutate(QStringLiteral("ClassroomResolveDeviceLimit"),
                       QJsonObject{{QStringLiteral("ticket"), ticket_}, {QStringLiteral("deviceId"), chosenId_}}, this,
                       [this](const api::ApiResult& result) {
                           if (!result.ok()) fail();
                           else onAnswer(result);
                       });
}

void DeviceLimitModel::onAnswer(const api::ApiResult& result) {
    const QJsonObject answer = result.data.value(QStringLiteral("resolveDeviceLimit")).toObject();
    const QString status = answer.value(QStringLiteral("status")).toString();

    if (status == QLatin1String("OK")) {
        // The callback keeps only a weak copy, so it can tell whether the model still exists when
        // it runs.
        std::weak_ptr<bool> alive = alive_;
        storeSessionToken(setup_.hooks, answer.value(QStringLiteral("sessionToken")).toString(), [this, alive](bool stored) {
            if (alive.expired()) return;
            busy_ = false;
            if (!stored) {
                // The other machine is signed out and the ticket spent; only this machine's
                // credential store let the session down. The way on is signing in again.
                ticketUsed_ = true;
                if (setup_.store) setup_.store->setDeviceLimit(std::nullopt);
                alertTitle_ = t(QStringLiteral("deviceLimit.notKeptTitle"));
                alertText_ = t(QStringLiteral("deviceLimit.notKeptText"));
                emit changed();
                return;
            }
            emit changed();
            openWithNewSession(setup_.hooks, setup_.store);
        });
        return;
    }
    if (status == QLatin1String("DEVICE_LIMIT_REACHED")) {
        const QJsonValue data = answer.value(QStringLiteral("deviceLimit"));
        // A DEVICE_LIMIT_REACHED answer without a ticket skips this block and ends in fail(),
        // keeping the old ticket and choice.
        if (const std::optional<frame::DeviceLimit> limit = deviceLimitOf(data)) {
            // Another machine got in meanwhile: a new list, a new ticket and a new choice.
            busy_ = false;
            load(*limit);
            // Only a positive limit replaces the known one; an answer without maxDevices keeps the
            // previous value.
            if (const int max = maxDevicesOf(data); max > 0) maxDevices_ = max;
            schoolBanner_->setFallbackTitle(heroTitle());
            if (setup_.store) setup_.store->setDeviceLimit(*limit);
            // The old choice may not be in the new list, so the user must choose again.
            chosenId_.clear();
            listChanged_ = true;
            emit devicesChanged();
            emit changed();
            emit listReplaced();
            return;
        }
    } else if (status == QLatin1String("TICKET_EXPIRED")) {
        busy_ = false;
        if (setup_.store) {
            setup_.store->setDeviceLimit(std::nullopt);
            // Leaves the DeviceExpired notice in the store for the sign-in screen.
            setup_.store->setNotice(frame::SignInNotice::DeviceExpired);
        }
        emit changed();
        if (setup_.hooks.navigate) setup_.hooks.navigate(QStringLiteral("/dang-nhap"));
        return;
    }
    // Reached by any other status, and by a limit answer that carries no new ticket.
    fail();
}

void DeviceLimitModel::fail() {
    // The choice is kept for another press.
    busy_ = false;
    alertTitle_ = t(QStringLiteral("deviceLimit.failedTitle"));
    alertText_ = t(QStringLiteral("deviceLimit.failedText"));
    emit changed();
}

void DeviceLimitModel::back() {
    // Not blocked by ticketUsed_, so the spent-ticket alert can still lead back to sign-in.
    if (busy_) return;
    if (setup_.store) setup_.store->setDeviceLimit(std::nullopt);
    if (setup_.hooks.navigate) setup_.hooks.navigate(QStringLiteral("/dang-nhap"));
}

} // namespace vl::signin
