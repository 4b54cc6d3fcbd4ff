#pragma once
// Entering a lesson from its card (My Day and lesson preparation): one enter at a time, the card
// marked as entering, the card session stored or cleared, the room entry read from the network,
// then the room check, or the card's own failure notice.
#include "day/lesson.h"
#include "day/my_day/card_session.h"

#include <QObject>
#include <QString>
#include <functional>

namespace vl::api::cache {
class CachedApiClient;
}
namespace vl::frame {
class AppStore;
}

namespace vl::day {

// "/lop/<subjectId>/kiem-tra".
QString roomCheckAddress(const QString& subjectId);

class EnterLesson : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    // `goToRoomCheck` receives the room check's address once the entry was read.
    EnterLesson(api::cache::CachedApiClient& api, frame::AppStore& store, WindowStorageHooks windowStorage,
                std::function<void(const QString& address)> goToRoomCheck, QObject* parent = nullptr);

    // False (and nothing happens) while another enter is in flight; the flag is set before this
    // returns, so the second click of a double click is ignored too. The lesson is taken by value:
    // marking the card redraws the list it came from.
    bool enter(Lesson lesson);

    bool busy() const { return busy_; }
    // The card key being entered; empty when none.
    const QString& enteringKey() const { return enteringKey_; }
    // The card key whose last enter failed; empty when none.
    const QString& failedKey() const { return failedKey_; }

signals:
    void changed();

private:
    api::cache::CachedApiClient& api_;
    frame::AppStore& store_;
    WindowStorageHooks windowStorage_;
    std::function<void(const QString&)> goToRoomCheck_;
    bool busy_ = false;
    QString enteringKey_;
    QString failedKey_;
};

} // namespace vl::day
