#pragma once
// The reads today's cards need besides the schedule: the record of each ended card (its read
// policy decided once, when the card first shows) and the plan of the next preparable lesson
// and of each shared preparation, never one per card. A read lives as long as its card is listed.
#include "day/lesson.h"
#include "day/my_day/card_summary.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vl {
class TextTable;
}
namespace vl::api::cache {
class CachedApiClient;
class WatchedQuery;
}

namespace vl::day {

class CardReads : public QObject {
    Q_OBJECT
public:
    explicit CardReads(api::cache::CachedApiClient& api, QObject* parent = nullptr);
    ~CardReads() override;

    // Starts the reads the cards in display order need and drops those no card needs any more.
    void follow(const QList<Lesson>& ordered);

    // An ended teacher's card: its summary line.
    SummaryLine summaryLine(const Lesson& lesson, const TextTable& texts) const;
    // An ended student's card: its star badge.
    StarBadge starBadge(const Lesson& lesson, const TextTable& texts) const;
    // The prepared plan's counts for (subject, date) with `materials`; empty until it was read.
    QString countsText(const QString& subjectId, const QString& date, const PrepMaterialCounts& materials) const;

signals:
    // A read answered, failed or changed in the cache.
    void changed();

private:
    using Reads = QHash<QString, QPointer<api::cache::WatchedQuery>>;
    const api::cache::WatchedQuery* summaryOf(const Lesson& lesson) const;
    void keepOnly(Reads& reads, const QSet<QString>& wanted);

    api::cache::CachedApiClient& api_;
    Reads summaries_;  // by operation and session
    Reads plans_;      // by subject and date
};

} // namespace vl::day
