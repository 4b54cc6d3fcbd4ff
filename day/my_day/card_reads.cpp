/*
 * Keeps one cached-API watched query per ended card's record and one per wanted plan, keyed by
 * text and owned by this object. follow() takes the cards in display order, starts the reads that
 * are missing and drops those no card needs. Each record read has a timer. pace() arms it only
 * while the window shows and the last answer says the record is being built, and readAgain() then
 * refetches. Every query's change or failure re-emits changed(), and the const accessors turn the
 * current answers into card texts.
 */
#include "day/my_day/card_reads.h"

#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/watched_query.h"
#include "common/timer.h"
#include "day/prep_foot.h"

#include <QJsonArray>
#include <QSet>

namespace vl::day {
namespace {

using api::cache::FetchPolicy;
using api::cache::WatchedQuery;

// Only an ended card with a session id has a record to read, and every summary lookup starts with
// this check.
bool hasRecord(const Lesson& lesson) {
    return lesson.entry.state == EntryState::Ended && !lesson.entry.sessionId.isEmpty();
}

// A student reads their own record, and any other role reads the session's record, through a
// different operation.
bool ownRecord(const Lesson& lesson) { return lesson.role == ClassRole::Student; }

QString summaryOperation(const Lesson& lesson) {
    return ownRecord(lesson) ? QStringLiteral("ClassroomMyCardSummary") : QStringLiteral("ClassroomSessionCardSummary");
}

// The operation name is part of the key, so the two kinds of read of one session keep separate
// entries.
QString summaryKey(const Lesson& lesson) { return summaryOperation(lesson) + QLatin1Char('\n') + lesson.entry.sessionId; }

QString planKey(const QString& subjectId, const QString& date) { return subjectId + QLatin1Char('\n') + date; }

} // namespace

CardReads::CardReads(api::cache::CachedApiClient& api, TimerFactory& timers, QObject* parent)
    : QObject(parent), api_(api), timers_(timers) {}

CardReads::~CardReads() = default;

// Both an answer and a failure re-emit changed(), so the screen redraws in either case.
WatchedQuery* CardReads::watch(const QString& op, const QJsonObject& variables, FetchPolicy policy) {
    WatchedQuery* query = api_.watch(op, variables, policy, this);
    connect(query, &WatchedQuery::changed, this, &CardReads::changed);
    connect(query, &WatchedQuery::failed, this, &CardReads::changed);
    return query;
}

// Keys are gathered into wanted while reads are started, so the sweep afterwards keeps exactly the
// reads this list still needs. Duplicate cards share one entry.
void CardReads::follow(const QList<Lesson>& ordered) {
    QSet<QString> wanted;
    for (const Lesson& lesson : ordered) {
        if (!hasRecord(lesson)) continue;
        const QString key = summaryKey(lesson);
        wanted.insert(key);
        SummaryRead& read = summaries_[key];
        // An existing read is left alone, so its fetch policy is chosen only on the first pass. A
        // query that was deleted leaves a null QPointer and is watched again.
        if (read.query) continue;
        const QString op = summaryOperation(lesson);
        const QJsonObject variables{{QStringLiteral("sessionId"), lesson.entry.sessionId}};
        // A built record in the cache no longer changes: it is not read again.
        read.query = watch(op, variables, summaryReadPolicy(api_.cache().read(op, variables), ownRecord(lesson)));
        read.ownRecord = ownRecord(lesson);
        // The timer is created once per entry and outlives a re-created query. It calls back by
        // key, so it never holds a stale entry.
        if (!read.again) read.again = timers_.create([this, key] { readAgain(key); });
        const auto paceThis = [this, key] { pace(key); };
        // A read going out or coming back changes whether the timer should run, so both signals
        // re-pace the entry.
        connect(read.query, &WatchedQuery::changed, this, paceThis);
        connect(read.query, &WatchedQuery::loadingChanged, this, paceThis);
        pace(key);
    }
    // Erasing an entry also destroys its timer through the unique_ptr.
    for (auto it = summaries_.begin(); it != summaries_.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        // The card left: its read goes, and its timer with it.
        drop(it->second.query, this);
        it = summaries_.erase(it);
    }

    wanted.clear();
    // Plans are read once per (subject, date) that planReads gives, not once per card, so cards
    // sharing a plan share one read.
    for (const PlanKey& plan : planReads(ordered)) {
        const QString key = planKey(plan.subjectId, plan.date);
        wanted.insert(key);
        // value() returns a null QPointer for an absent or deleted query, and either case starts a
        // new read.
        if (plans_.value(key)) continue;
        plans_.insert(key, watch(QStringLiteral("ClassroomSessionPlan"),
                                 {{QStringLiteral("subjectId"), plan.subjectId}, {QStringLiteral("date"), plan.date}},
                                 FetchPolicy::CacheAndNetwork));
    }
    keepOnly(plans_, wanted);
}

void CardReads::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    // Every record read is re-paced, so hiding stops all timers and showing re-arms those still
    // building.
    for (const auto& [key, read] : summaries_) pace(key);
}

void CardReads::pace(const QString& key) {
    const auto it = summaries_.find(key);
    // A missing entry or an entry without a timer has nothing to pace.
    if (it == summaries_.end() || !it->second.again) return;
    const SummaryRead& read = it->second;
    // One read at a time: the next one is due an interval after the last answer, whatever it was
    // (a failed read keeps the cached record, still being built).
    const bool again = visible_ && read.query && !read.query->loading() && answerBuilding(read.query->data(), read.ownRecord);
    // For example, a query that is visible, not loading and answering BUILDING arms the timer for
    // kBuildingPollMs. Once its refetch goes out, loading() is true and the timer stops. An
    // already armed timer is left as it is.
    if (!again) read.again->stop();
    else if (!read.again->isActive()) read.again->start(kBuildingPollMs);
}

void CardReads::readAgain(const QString& key) {
    // pace() stops the timer as soon as a read is out, the record is built or the window hides.
    const auto it = summaries_.find(key);
    // The query can be null here once it has been deleted.
    if (it != summaries_.end() && it->second.query) it->second.query->refetch();
}

// Works like the summary sweep, for the plain hash of plan reads; erase() returns the next
// iterator.
void CardReads::keepOnly(Reads& reads, const QSet<QString>& wanted) {
    for (auto it = reads.begin(); it != reads.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        drop(it.value(), this);
        it = reads.erase(it);
    }
}

void CardReads::drop(WatchedQuery* query, QObject* owner) {
    // Possibly inside its own notification: it goes once that is over.
    if (!query) return;
    // Disconnecting from this object first means a dropped query can no longer re-emit changed().
    query->disconnect(owner);
    query->deleteLater();
}

const WatchedQuery* CardReads::summaryOf(const Lesson& lesson) const {
    if (!hasRecord(lesson)) return nullptr;
    const auto it = summaries_.find(summaryKey(lesson));
    return it == summaries_.end() ? nullptr : it->second.query.data();
}

// Only cards reading the session's record get a line. While the read is out, record is empty and
// nothing is false, so the line shows Building. An error, or a complete answer with no record,
// hides it.
SummaryLine CardReads::summaryLine(const Lesson& lesson, const TextTable& texts) const {
    if (!hasRecord(lesson) || ownRecord(lesson)) return {};
    const WatchedQuery* query = summaryOf(lesson);
    const bool complete = query && query->complete();
    const std::optional<SessionRecordSummary> record = complete ? parseSessionCardSummary(query->data()) : std::nullopt;
    // An answer without a record has nothing to summarise, like a failed read.
    const bool nothing = (query && query->error().has_value()) || (complete && !record);
    return teacherSummaryLine(record, nothing, texts);
}

StarBadge CardReads::starBadge(const Lesson& lesson, const TextTable& texts) const {
    if (!hasRecord(lesson) || !ownRecord(lesson)) return {};
    const WatchedQuery* query = summaryOf(lesson);
    // Until the answer is complete the badge stays empty, and it is not shown as building.
    if (!query || !query->complete()) return {};
    return studentBadge(parseMyCardSummary(query->data()), texts);
}

// The counts combine the plan's lesson title and the size of its items array with the given
// materials. Until the plan read completes, the text is empty.
QString CardReads::countsText(const QString& subjectId, const QString& date, const PrepMaterialCounts& materials) const {
    const WatchedQuery* query = plans_.value(planKey(subjectId, date)).data();
    if (!query || !query->complete()) return {};
    const QJsonObject plan = query->data().value(QLatin1String("sessionPlan")).toObject();
    return day::countsText(plan.value(QLatin1String("lessonTitle")).toString(),
                           int(plan.value(QLatin1String("items")).toArray().size()), materials);
}

} // namespace vl::day
