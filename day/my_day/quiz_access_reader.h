#pragma once
// Works out, while the window is signed in, whether the viewer may author quizzes: the viewer's
// account kind and the lessons of today and the next seven days, read cache first (My Day reads
// the same answers). Reports each change of the decision to the router's quiz gate.
#include "app/frame/session_state.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace vl::api::cache { class CachedApiClient; class WatchedQuery; }

namespace vl::day {

class QuizAccessReader : public QObject {
    Q_OBJECT
public:
    QuizAccessReader(api::cache::CachedApiClient& api, std::function<void(frame::QuizAccess)> report,
                     QObject* parent = nullptr);
    ~QuizAccessReader() override;

    frame::QuizAccess access() const { return access_; }

private:
    void update();

    api::cache::CachedApiClient& api_;
    std::function<void(frame::QuizAccess)> report_;
    QPointer<api::cache::WatchedQuery> me_;
    QPointer<api::cache::WatchedQuery> today_;
    QPointer<api::cache::WatchedQuery> upcoming_;
    QString upcomingFrom_;
    frame::QuizAccess access_ = frame::QuizAccess::Unknown;
};

} // namespace vl::day
