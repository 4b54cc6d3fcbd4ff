/*
 * Compiles GraphQL operation text into a CompiledOperation that owns the parsed document, the
 * selected operation and its fragment map. buildPlan turns the collected field groups into
 * PlanFields, one per response key, each with a prebuilt JSON key prefix and optional subplan.
 * Arguments without variables resolve to a Store field id once; otherwise the field keeps a
 * pointer to its arguments and storageOf resolves them per call. Operations without skip/include
 * get one plan at compile time. Conditional ones build and cache a plan for each distinct set of
 * variables.
 */
#include "app/api/cache/selection_plan.h"

#include "app/api/cache/cache_read.h"
#include "app/api/cache/canonical_key.h"
#include "common/graphql/collect_fields.h"
#include "common/graphql/parser.h"
#include "common/graphql/value_json.h"

#include <algorithm>
#include <atomic>

namespace vl::api::cache {

namespace {

// Recurses through list items and object fields, so a variable nested as in {ids: [$a]} counts.
bool usesVariables(const gql::Value& value) {
    if (value.kind == gql::Value::Kind::Variable) return true;
    for (const gql::Value& item : value.items)
        if (usesVariables(item)) return true;
    for (const gql::ObjectField& field : value.fields)
        if (usesVariables(field.value)) return true;
    return false;
}

// Only the directive name is checked, at any depth, so even a constant condition makes the
// operation conditional.
bool hasConditions(const gql::SelectionSet& set) {
    for (const gql::Selection& s : set.selections) {
        for (const gql::Directive& d : s.directives)
            if (d.name == u"skip" || d.name == u"include") return true;
        if (hasConditions(s.selectionSet)) return true;
    }
    return false;
}

// Accepts every type condition, so fragments for all types are merged into one plan whatever the
// runtime __typename.
const gql::TypeConditionMatcher& anyType() {
    static const gql::TypeConditionMatcher matcher = [](const QString&, const QString&) { return true; };
    return matcher;
}

std::unique_ptr<Plan> buildPlan(const std::vector<gql::FieldGroup>& groups, const gql::FragmentMap& fragments,
                                const QJsonObject& variables, Store& store) {
    auto plan = std::make_unique<Plan>();
    plan->fields.reserve(groups.size());
    for (const gql::FieldGroup& group : groups) {
        const gql::Selection& first = group.first();
        PlanField field;
        field.responseKey = group.responseKey;
        field.key = QCborValue(group.responseKey);
        // The response key as written by appendJsonString, followed by ':', ready to match or emit
        // in a JSON object.
        std::string jsonKey;
        appendJsonString(jsonKey, group.responseKey);
        jsonKey.push_back(':');
        field.jsonKey = QByteArray::fromStdString(jsonKey);
        field.name = first.name;
        bool dynamic = false;
        // A single argument using a variable makes the whole field dynamic. Then field.arguments
        // points into the document the operation owns, so the plan must not outlive it.
        for (const gql::Argument& a : first.arguments) dynamic = dynamic || usesVariables(a.value);
        if (dynamic)
            field.arguments = &first.arguments;
        else
            field.storage = store.field(fieldStorageKey(first.name, gql::argumentsToJson(first.arguments)));
        bool composite = false;
        // A group counts as composite if any of its merged selections has subfields. Those
        // subfields are collected from all of them.
        for (const gql::Selection* s : group.fields) composite = composite || !s->selectionSet.empty();
        if (composite)
            field.sub = buildPlan(gql::collectSubfields(group.fields, fragments, variables, {}, anyType()), fragments,
                                  variables, store);
        plan->fields.push_back(std::move(field));
    }
    for (const PlanField& f : plan->fields) plan->selectsTypename = plan->selectsTypename || f.name == u"__typename";
    // In the order a QJsonObject keeps its keys, so that writes walk an answer's object once.
    std::sort(plan->fields.begin(), plan->fields.end(),
              [](const PlanField& a, const PlanField& b) { return a.responseKey < b.responseKey; });
    return plan;
}

} // namespace

// Returns nullptr both on a parse error and when no operation is selected. The error text is
// written only if the caller passes a pointer.
std::shared_ptr<CompiledOperation> CompiledOperation::compile(const QString& text, Store& store, QString* error,
                                                              const QString& operationName) {
    auto parsed = gql::parseDocument(text);
    if (!parsed.ok()) {
        if (error) *error = parsed.error.message;
        return nullptr;
    }
    std::shared_ptr<CompiledOperation> op(new CompiledOperation());
    op->document_ = std::make_unique<gql::Document>(std::move(*parsed.value));
    op->operation_ = op->document_->operation(operationName);
    if (!op->operation_) {
        if (error) *error = QStringLiteral("no single operation to run");
        return nullptr;
    }
    op->fragments_ = gql::fragmentMap(*op->document_);
    // A raw pointer is kept, so the Store must outlive the operation.
    op->store_ = &store;
    // The counter is shared process-wide and is atomic, so concurrent compiles get distinct
    // serials. The first serial is 1.
    static std::atomic<quint64> serials{0};
    op->serial_ = ++serials;
    op->conditional_ = hasConditions(op->operation_->selectionSet);
    for (const auto& fragment : op->document_->fragments)
        op->conditional_ = op->conditional_ || hasConditions(fragment.selectionSet);
    // This flag lets variables() return the given object unchanged when no variable has a default.
    for (const auto& v : op->operation_->variables) op->hasDefaults_ = op->hasDefaults_ || v.defaultValue.has_value();
    // plan_ stays empty for conditional operations. plan() never dereferences it in that case.
    if (!op->conditional_) op->plan_ = op->build({});
    return op;
}

QJsonObject CompiledOperation::variables(const QJsonObject& given) const {
    return hasDefaults_ ? gql::variablesWithDefaults(*operation_, given) : given;
}

std::unique_ptr<Plan> CompiledOperation::build(const QJsonObject& variables) {
    return buildPlan(gql::collectFields(operation_->selectionSet, fragments_, variables, {}, anyType()), fragments_,
                     variables, *store_);
}

// The cache key is stableJson of the variables. Entries are never erased here, so the returned
// reference stays valid while the operation lives.
const Plan& CompiledOperation::plan(const QJsonObject& variables) {
    if (!conditional_) return *plan_;
    const QString key = stableJson(variables);
    auto it = conditionalPlans_.constFind(key);
    if (it == conditionalPlans_.constEnd()) it = conditionalPlans_.insert(key, std::shared_ptr<Plan>(build(variables)));
    return *it.value();
}

// Static fields return the id resolved at build time. Dynamic ones look up the Store again with
// these variables substituted into the arguments.
FieldId CompiledOperation::storageOf(const PlanField& field, const QJsonObject& variables, Store& store) {
    if (!field.arguments) return field.storage;
    return store.field(fieldStorageKey(field.name, gql::argumentsToJson(*field.arguments, variables)));
}

} // namespace vl::api::cache
