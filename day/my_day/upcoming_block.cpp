/*
 * Keeps the Upcoming block's days in step with the cache. follow() opens one cache-and-network
 * query per day's date set, and take() re-parses its answer on each change. upcomingDayRows()
 * turns those days into the maps QML reads through dayRows(). The open state is read from local
 * storage once and written back on each toggle().
 */
#include "day/my_day/upcoming_block.h"

#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/row_diff.h"
#include "app/api/cache/watched_query.h"
#include "day/card_texts.h"
#include "day/day_words.h"
#include "day/lesson_json.h"
#include "day/my_day_texts.h"
#include "day/prep_foot.h"
#include "day/upcoming.h"

#include <QVariantMap>

namespace vl::day {

QVariantList upcomingDayRows(const QList<MyDay>& days) {
    QVariantList rows;
    for (const MyDay& day : days) {
        const QList<Lesson> lessons = upcomingDayLessons(day);
        if (lessons.isEmpty()) continue;
        // Two sessions of one school subject on one day share a card key: told apart here.
        QStringList keys;
        // The key is the lesson's date, or the day's date when it has none, then '/' and its card
        // key; uniqueKeys then separates repeats, as '2026-09-29/subj-en-3a#2' in the test.
        for (const Lesson& l : lessons) keys << (l.date.isEmpty() ? day.date : l.date) + QLatin1Char('/') + cardKey(l);
        keys = api::cache::uniqueKeys(keys);
        QVariantList cards;
        for (qsizetype i = 0; i < lessons.size(); ++i) {
            const Lesson& l = lessons.at(i);
            const QString date = l.date.isEmpty() ? day.date : l.date;
            // Within one day a later session shares the earliest one's preparation (no counts here).
            const PrepLine prep = prepLine(l, {ownerTime(l, lessons), false, false, {}});
            cards.append(QVariantMap{
                {QStringLiteral("key"), keys.at(i)},
                {QStringLiteral("subjectId"), l.subjectId},
                {QStringLiteral("date"), date},
                {QStringLiteral("startTime"), l.startTime},
                {QStringLiteral("dayWords"), dayLabel(date)},
                {QStringLiteral("title"), cardTitle(l)},
                {QStringLiteral("who"), whoLine(l).join(partSeparator())},
                {QStringLiteral("channelTag"), channelTag(l)},
                {QStringLiteral("prepFoot"), hasPrepFoot(l)},
                {QStringLiteral("prepText"), prep.text},
                {QStringLiteral("prepWarning"), prep.warning},
            });
        }
        rows.append(QVariantMap{{QStringLiteral("date"), day.date},
                                {QStringLiteral("label"), dayLabel(day.date)},
                                {QStringLiteral("cards"), cards}});
    }
    return rows;
}

UpcomingBlock::UpcomingBlock(api::cache::CachedApiClient& api, LocalStorageHooks storage, QObject* parent)
    : QObject(parent), api_(api), storage_(std::move(storage)) {
    const std::optional<QString> stored =
        storage_.read ? storage_.read(QString::fromLatin1(kUpcomingOpenKey)) : std::nullopt;
    open_ = upcomingOpenFromStored(stored.value_or(QString()));
}

UpcomingBlock::~UpcomingBlock() = default;

void UpcomingBlock::follow(const QString& today, bool wanted) {
    // An unwanted block targets the empty date, so asking again for the same day, or turning
    // wanted off twice, returns early.
    const QString target = wanted ? today : QString();
    if (target == today_) return;
    today_ = target;
    // The old query is disconnected before deletion so a late changed() from it cannot reach
    // take() and overwrite the new day.
    if (query_) {
        query_->disconnect(this);
        query_->deleteLater();
    }
    query_.clear();
    days_.reset();
    const QStringList dates = upcomingDates(today_);
    if (dates.size() == kUpcomingDays) {
        QJsonObject variables;
        for (int i = 0; i < dates.size(); ++i) variables.insert(QStringLiteral("d%1").arg(i + 1), dates[i]);
        query_ = api_.watch(QStringLiteral("ClassroomUpcomingDays"), variables, api::cache::FetchPolicy::CacheAndNetwork,
                            this);
        connect(query_.data(), &api::cache::WatchedQuery::changed, this, &UpcomingBlock::take);
        // take() runs at once, so an answer already complete in the cache shows without waiting
        // for changed().
        take();
    }
    emit changed();
}

void UpcomingBlock::take() {
    std::optional<QList<MyDay>> days;
    if (query_ && query_->complete()) days = parseUpcomingDaysAnswer(query_->data());
    // Equal results, two nullopts included, emit nothing, so repeated cache notifications do not
    // redraw QML.
    if (days == days_) return;
    days_ = std::move(days);
    emit changed();
}

bool UpcomingBlock::shown() const { return days_ && upcomingCount(*days_) > 0; }

QString UpcomingBlock::title() const { return dayText(texts::kUpcoming); }

QString UpcomingBlock::countText() const { return days_ ? upcomingCountText(upcomingCount(*days_)) : QString(); }

QString UpcomingBlock::nextLine() const { return days_ ? upcomingNextLine(*days_) : QString(); }

QVariantList UpcomingBlock::dayRows() const { return days_ ? upcomingDayRows(*days_) : QVariantList(); }

void UpcomingBlock::toggle() {
    open_ = !open_;
    // The state is written only when a write hook exists; in memory it toggles either way.
    if (storage_.write) storage_.write(QString::fromLatin1(kUpcomingOpenKey), upcomingOpenToStored(open_));
    emit changed();
}

} // namespace vl::day
