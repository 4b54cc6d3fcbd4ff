#pragma once
// Re-reads asked for by notices, named by GraphQL operation. The room hands them to a ReadQueue;
// PacedReads serves them with one paced re-read per operation.
#include "common/random.h"
#include "common/timer.h"
#include "rt/paced_refetch.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vl::rt {

enum class ReadTiming {
    Soon, // paced: after a random wait in [0, 500 ms), merged with other requests
    Now,  // at once (targeted notices, resync)
};

struct ReadRequest {
    QString operation; // as in app/api/operations ("ClassroomRoster")
    ReadTiming timing = ReadTiming::Soon;
    bool operator==(const ReadRequest&) const = default;
};

class ReadQueue {
public:
    virtual ~ReadQueue() = default;
    virtual void queueRead(const ReadRequest& request) = 0;
};

// One PacedRefetch per registered operation. A read of an operation that no screen has registered
// yet is remembered as due: registering it later runs it once.
class PacedReads final : public ReadQueue {
public:
    PacedReads(TimerFactory& timers, Random& random, qint64 maxMs = kRtSpreadMs);

    void registerQuery(const QString& operation, RefetchQuery query);
    void unregisterQuery(const QString& operation);
    void queueRead(const ReadRequest& request) override;
    // Cancels every pending re-read (leaving the room); the registrations stay.
    void cancelAll();

    PacedRefetch* refetch(const QString& operation) const;
    // Operations asked for while nobody served them.
    QStringList due() const;

private:
    TimerFactory& timers_;
    Random& random_;
    qint64 maxMs_;
    QHash<QString, std::shared_ptr<PacedRefetch>> reads_;
    QStringList due_;
};

} // namespace vl::rt
