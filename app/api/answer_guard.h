#pragma once
// The stale-session guard's place in the pipeline: every answer's data passes through it, with
// the issue number its operation got on entering the pipeline, before anyone reads it.
#include <QJsonObject>

namespace vl::api {

class AnswerGuard {
public:
    virtual ~AnswerGuard() = default;
    // May rewrite `data` so that an answer issued earlier never brings back older state.
    virtual void review(quint64 issue, QJsonObject& data) = 0;
};

// Leaves every answer as it is.
class PassThroughGuard final : public AnswerGuard {
public:
    void review(quint64, QJsonObject&) override {}
};

} // namespace vl::api
