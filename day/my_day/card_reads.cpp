#include "day/my_day/card_reads.h"

#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/watched_query.h"
#include "day/prep_foot.h"

#include <QJsonArray>
#include <QSet>

namespace vl::day {
namespace {

using api::cache::FetchPolicy;
using api::cache::WatchedQuery;

bool hasRecord(const Lesson& lesson) {
    return lesson.entry.state == EntryState::Ended && !lesson.entry.sessionId.isEmpty();
}

bool ownRecord(const Lesson& lesson) { return lesson.role == ClassRole::Student; }

QString summaryOperation(const Lesson& lesson) {
    return ownRecord(lesson) ? QStringLiteral("ClassroomMyCardSummary") : QStringLiteral("ClassroomSessionCardSummary");
}

QString summaryKey(const Lesson& lesson) { return summaryOperation(lesson) + QLatin1Char('\n') + lesson.entry.sessionId; }

QString planKey(const QString& subjectId, const QString& date) { return subjectId + QLatin1Char('\n') + date; }

} // namespace

CardReads::CardReads(api::cache::CachedApiClient& api, QObject* parent) : QObject(parent), api_(api) {}

CardReads::~CardReads() = default;

void CardReads::follow(const QList<Lesson>& ordered) {
    const auto watch = [this](const QString& op, const QJsonObject& variables, FetchPolicy policy) {
        WatchedQuery* query = api_.watch(op, variables, policy, this);
        connect(query, &WatchedQuery::changed, this, &CardReads::changed);
        connect(query, &WatchedQuery::failed, this, &CardReads::changed);
        return QPointer<WatchedQuery>(query);
    };

    QSet<QString> wanted;
    for (const Lesson& lesson : ordered) {
        if (!hasRecord(lesson)) continue;
        const QString key = summaryKey(lesson);
        wanted.insert(key);
        if (summaries_.value(key)) continue;
        const QString op = summaryOperation(lesson);
        const QJsonObject variables{{QStringLiteral("sessionId"), lesson.entry.sessionId}};
        // A built record in the cache no longer changes: it is not read again.
        summaries_.insert(key, watch(op, variables, summaryReadPolicy(api_.cache().read(op, variables), ownRecord(lesson))));
    }
    keepOnly(summaries_, wanted);

    wanted.clear();
    for (const PlanKey& plan : planReads(ordered)) {
        const QString key = planKey(plan.subjectId, plan.date);
        wanted.insert(key);
        if (plans_.value(key)) continue;
        plans_.insert(key, watch(QStringLiteral("ClassroomSessionPlan"),
                                 {{QStringLiteral("subjectId"), plan.subjectId}, {QStringLiteral("date"), plan.date}},
                                 FetchPolicy::CacheAndNetwork));
    }
    keepOnly(plans_, wanted);
}

void CardReads::keepOnly(Reads& reads, const QSet<QString>& wanted) {
    for (auto it = reads.begin(); it != reads.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // Possibly inside its own notification: it goes once that is over.
        if (it.value()) {
            it.value()->disconnect(this);
            it.value()->deleteLater();
        }
        it = reads.erase(it);
    }
}

const WatchedQuery* CardReads::summaryOf(const Lesson& lesson) const {
    return hasRecord(lesson) ? summaries_.value(summaryKey(lesson)).data() : nullptr;
}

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
    if (!query || !query->complete()) return {};
    return studentBadge(parseMyCardSummary(query->data()), texts);
}

QString CardReads::countsText(const QString& subjectId, const QString& date, const PrepMaterialCounts& materials) const {
    const WatchedQuery* query = plans_.value(planKey(subjectId, date)).data();
    if (!query || !query->complete()) return {};
    const QJsonObject plan = query->data().value(QLatin1String("sessionPlan")).toObject();
    return day::countsText(plan.value(QLatin1String("lessonTitle")).toString(),
                           int(plan.value(QLatin1String("items")).toArray().size()), materials);
}

} // namespace vl::day
