#pragma once
// An operation's selections flattened for the cache: fragments spread in, fields of one response
// key merged, @skip/@include applied, and each field's storage key interned once when it does not
// depend on variables. The school API has no interfaces or unions, so every fragment a valid
// document spreads applies to the object it is spread on.
#include "app/api/cache/cache_store.h"
#include "common/graphql/ast.h"

#include <QCborValue>
#include <QHash>
#include <QJsonObject>
#include <memory>

namespace vl::api::cache {

struct Plan;

struct PlanField {
    QString responseKey;  // the answer's key (alias or name)
    QCborValue key;       // the same, to compare with an answer's keys without copying them
    QByteArray jsonKey;   // the same as JSON text with its colon: "fullName":
    QString name;         // the schema field
    FieldId storage = 0;  // interned key, when `arguments` is null
    const std::vector<gql::Argument>* arguments = nullptr;  // set when the key depends on variables
    std::unique_ptr<Plan> sub;  // null for leaves
};

struct Plan {
    std::vector<PlanField> fields;  // sorted by response key
    bool selectsTypename = false;   // only objects whose selection has __typename can be identified
};

// One operation compiled against one store.
class CompiledOperation {
public:
    // Null with `error` set when the text is not a document with exactly one operation (or the
    // named one).
    static std::shared_ptr<CompiledOperation> compile(const QString& text, Store& store, QString* error = nullptr,
                                                      const QString& operationName = {});

    const QString& name() const { return operation_->name; }
    quint64 serial() const { return serial_; }  // unique per compiled operation in the process
    gql::OperationType type() const { return operation_->type; }
    bool isQuery() const { return operation_->type == gql::OperationType::Query; }

    // The variables with the operation's defaults filled in.
    QJsonObject variables(const QJsonObject& given) const;
    // The plan for these (defaulted) variables.
    const Plan& plan(const QJsonObject& variables);
    // The storage key of a field whose arguments use variables.
    static FieldId storageOf(const PlanField& field, const QJsonObject& variables, Store& store);

private:
    CompiledOperation() = default;
    std::unique_ptr<Plan> build(const QJsonObject& variables);

    std::unique_ptr<gql::Document> document_;
    const gql::OperationDefinition* operation_ = nullptr;
    gql::FragmentMap fragments_;
    Store* store_ = nullptr;
    quint64 serial_ = 0;
    bool conditional_ = false;  // @skip/@include somewhere: plans depend on variables
    bool hasDefaults_ = false;
    std::unique_ptr<Plan> plan_;
    QHash<QString, std::shared_ptr<Plan>> conditionalPlans_;
};

} // namespace vl::api::cache
