#pragma once
// Reading an operation's answer back out of the store. A field that is not stored makes the
// whole read a miss. The objects (and root fields) the read passed through are its dependencies.
//
// The answer is written as compact JSON text and parsed once: Qt's parser builds a QJsonObject
// several times faster than inserting its fields one by one.
#include "app/api/cache/cache_store.h"
#include "app/api/cache/selection_plan.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>
#include <string>

namespace vl::api::cache {

class Reader {
public:
    // `buffer` is scratch space kept between reads so that its capacity is reused.
    Reader(Store& store, const QJsonObject& variables, std::vector<EntityId>* dependencies, std::string& buffer)
        : store_(store), variables_(variables), deps_(dependencies), out_(buffer) {}

    // The data, or no value on a miss. The dependencies are gathered up to the miss as well, so
    // a watcher learns when the missing part arrives.
    std::optional<QJsonObject> readRoot(const Plan& plan);

private:
    bool writeEntity(const Plan& plan, EntityId entity);
    bool writeEmbedded(const Plan& plan, const Fields& fields);
    // Writes the plan's fields as one JSON object; `lookup` finds each stored value (null = a miss).
    template <typename Lookup>
    bool writeObject(const Plan& plan, Lookup&& lookup);
    bool writeValue(const PlanField& field, const Value& value);
    void depend(EntityId dependency) {
        if (deps_) deps_->push_back(dependency);
    }

    Store& store_;
    const QJsonObject& variables_;
    std::vector<EntityId>* deps_;
    std::string& out_;
};

// `text` as a JSON string literal, UTF-8, appended to `out`.
void appendJsonString(std::string& out, QStringView text);
// `number` as JSON: whole numbers without a fraction, others in their shortest exact form.
void appendJsonNumber(std::string& out, double number);

} // namespace vl::api::cache
