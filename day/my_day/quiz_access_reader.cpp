/*
 * Works out whether the account may author quizzes from three watched queries and reports each
 * change through a callback. The account and today's day are watched from the constructor on,
 * while the coming-days watch is rebuilt whenever the server's today date changes. Any change or
 * failure of a watched query reruns update(). update() gathers the inputs, gets a QuizAuthoring
 * verdict and maps it to frame::QuizAccess.
 */
#include "day/my_day/quiz_access_reader.h"

#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/watched_query.h"
#include "day/lesson_json.h"
#include "day/quiz_access.h"
#include "day/upcoming.h"

#include <QJsonObject>

namespace vl::day {

using api::cache::FetchPolicy;
using api::cache::WatchedQuery;

QuizAccessReader::QuizAccessReader(api::cache::CachedApiClient& api, std::function<void(frame::QuizAccess)> report,
                                   QObject* parent)
    : QObject(parent), api_(api), report_(std::move(report)) {
    me_ = api_.watch(QStringLiteral("ClassroomMe"), {}, FetchPolicy::CacheFirst, this);
    today_ = api_.watch(QStringLiteral("ClassroomMyDay"), {}, FetchPolicy::CacheFirst, this);
    for (WatchedQuery* query : {me_.data(), today_.data()}) {
        connect(query, &WatchedQuery::changed, this, &QuizAccessReader::update);
        connect(query, &WatchedQuery::failed, this, &QuizAccessReader::update);
    }
    // Computes once from whatever the watches already hold when constructed.
    update();
}

QuizAccessReader::~QuizAccessReader() = default;

void QuizAccessReader::update() {
    QuizAccessInput input;
    // The kind is taken only from a complete answer and only when it is a string; otherwise
    // accountKind stays at its default.
    if (me_ && me_->complete()) {
        const QJsonValue kind = me_->data().value(QStringLiteral("me")).toObject().value(QStringLiteral("kind"));
        if (kind.isString()) input.accountKind = kind.toString();
    }
    if (today_ && today_->complete()) input.today = parseMyDayAnswer(today_->data());
    // A failure of either the day query or the coming-days query marks the schedule as failed.
    input.scheduleFailed = (today_ && today_->error()) || (upcoming_ && upcoming_->error());

    // The coming days follow the server's today, as My Day asks for them.
    const QString from = input.today ? input.today->date : QString();
    if (from != upcomingFrom_) {
        upcomingFrom_ = from;
        // deleteLater rather than delete, since update() may be running from that watch's own
        // signal.
        if (upcoming_) upcoming_->deleteLater();
        upcoming_.clear();
        const QStringList dates = upcomingDates(from);
        if (!dates.isEmpty()) {
            QJsonObject variables;
            // Variables are named d1, d2, … in date order.
            for (int i = 0; i < dates.size(); ++i) variables.insert(QStringLiteral("d%1").arg(i + 1), dates[i]);
            upcoming_ = api_.watch(QStringLiteral("ClassroomUpcomingDays"), variables,
                                            FetchPolicy::CacheFirst, this);
            connect(upcoming_.data(), &WatchedQuery::changed, this, &QuizAccessReader::update);
            connect(upcoming_.data(), &WatchedQuery::failed, this, &QuizAccessReader::update);
        }
    }
    // A watch made just above is used only once its answer is complete.
    if (upcoming_ && upcoming_->complete()) input.upcoming = parseUpcomingDaysAnswer(upcoming_->data());

    frame::QuizAccess access = frame::QuizAccess::Unknown;
    switch (quizAuthoring(input)) {
    case QuizAuthoring::Unknown: access = frame::QuizAccess::Unknown; break;
    case QuizAuthoring::Allowed: access = frame::QuizAccess::Allowed; break;
    case QuizAuthoring::Denied: access = frame::QuizAccess::Denied; break;
    }
    // Reports only on a change, so repeated updates with the same verdict stay silent.
    if (access == access_) return;
    access_ = access;
    report_(access);
}

} // namespace vl::day
