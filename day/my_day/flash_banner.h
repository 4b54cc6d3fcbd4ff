#pragma once
// The one-shot banner another screen leaves for My Day (a class ended, a link came too early, a
// password was saved …). With a review reference it reads the session's record, again every 3 s
// while the record is still being built, then offers the review.
#include "app/frame/app_store.h"
#include "day/my_day/card_summary.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace vl {
class TextTable;
class Timer;
class TimerFactory;
}
namespace vl::api::cache {
class CachedApiClient;
}

namespace vl::day {

// "/class/<subjectId>/session/<sessionId>/review".
QString reviewAddress(const QString& subjectId, const QString& sessionId);

class FlashBanner : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FlashBanner)
    QML_UNCREATABLE("Made by My Day's controller.")
    Q_PROPERTY(bool present READ present CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool reviewable READ reviewable CONSTANT)
    Q_PROPERTY(bool building READ building NOTIFY changed)
public:
    // `openReview` receives the review's address.
    FlashBanner(std::optional<frame::Flash> flash, api::cache::CachedApiClient& api, TimerFactory& timers,
                const TextTable& texts, std::function<void(const QString& address)> openReview,
                QObject* parent = nullptr);
    ~FlashBanner() override;

    bool present() const { return flash_.has_value(); }
    QString kind() const;  // "info" or "success"
    QString title() const;
    // The flash's text, followed by the record's summary once it is built.
    QString text() const;
    bool reviewable() const;
    // The record is still being read or built: a spinner instead of the review button.
    bool building() const;

    Q_INVOKABLE void openReview();

signals:
    void changed();

private:
    void read();

    std::optional<frame::Flash> flash_;
    api::cache::CachedApiClient& api_;
    const TextTable& texts_;
    std::function<void(const QString&)> openReview_;
    std::unique_ptr<Timer> timer_;
    std::optional<SessionRecordSummary> record_;
    bool failed_ = false;
};

} // namespace vl::day
