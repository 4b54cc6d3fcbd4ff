#pragma once
// The reads today's cards need besides the schedule: the record of each ended card (its read
// policy decided once, when the card first shows, and read again every few seconds while the
// record is still being built) and the plan of the next preparable lesson and of each shared
// preparation, never one per card. A read lives as long as its card is listed.
#include "day/lesson.h"
#include "day/my_day/card_summary.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

namespace vl {
class TextTable;
class Timer;
class TimerFactory;
}
namespace vl::api::cache {
class CachedApiClient;
class WatchedQuery;
}

namespace vl::day {

class CardReads : public QObject {
    Q_OBJECT
public:
    CardReads(api::cache::CachedApiClient& api, TimerFactory& timers, QObject* parent = nullptr);
    ~CardReads() override;

    // Starts the reads the cards in display order need and drops those no card needs any more.
    void follow(const QList<Lesson>& ordered);
    // A hidden window reads no record again; shown, the records being built are read again
    // kBuildingPollMs later.
    void setVisible(bool visible);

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
    // An ended card's record read, with the timer that reads it again while it is being built.
    struct SummaryRead {
        QPointer<api::cache::WatchedQuery> query;
        bool ownRecord = false;
        std::unique_ptr<Timer> again;
    };
    api::cache::WatchedQuery* watch(const QString& op, const QJsonObject& variables, api::cache::FetchPolicy policy);
    const api::cache::WatchedQuery* summaryOf(const Lesson& lesson) const;
    // Arms or stops the read's timer: armed while the answer is in, says "being built" and the
    // window shows.
    void pace(const QString& key);
    void readAgain(const QString& key);
    void keepOnly(Reads& reads, const QSet<QString>& wanted);
    static void drop(api::cache::WatchedQuery* query, QObject* owner);

    api::cache::CachedApiClient& api_;
    TimerFactory& timers_;
    std::map<QString, SummaryRead> summaries_;  // by operation and session
    Reads plans_;                               // by subject and date
    bool visible_ = true;
};

} // namespace vl::day
