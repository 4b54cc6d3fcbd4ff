/*
 * Validates an executable GraphQL document against a schema and returns every error found. run
 * checks operation and fragment names first, then uses SelectionWalker to collect facts for each
 * operation and fragment: spreads, variable usages, depth and selection sets. It then looks for
 * fragment cycles, recording a post-order of the spread graph, and reports unused fragments. It
 * also checks variables, bounds nesting depth with that post-order and finally checks response
 * keys. A shared work budget drops as spreads and usages are visited; once it goes negative, later
 * checks stop and one "too complex" error is added.
 */
#include "common/graphql/validation.h"

#include "common/graphql/schema.h"
#include "common/graphql/validation_walker.h"

#include <QSet>

namespace vl::gql {

namespace {

class Validator {
public:
    Validator(const Schema& schema, const Document& document, const ValidationLimits& limits)
        : schema_(schema), document_(document), limits_(limits), fragments_(fragmentMap(document)), budget_(limits.maxWork) {}

    std::vector<Error> run() {
        checkOperations();
        checkFragmentNames();

        SelectionWalker walker(schema_, fragments_, errors_);
        // The fact vectors are sized so that index i matches operations[i] or fragments[i], and
        // the checks below rely on that pairing.
        operationFacts_.resize(document_.operations.size());
        fragmentFacts_.resize(document_.fragments.size());
        for (size_t i = 0; i < document_.operations.size(); ++i)
            walker.walkOperation(document_.operations[i], operationFacts_[i]);
        for (size_t i = 0; i < document_.fragments.size(); ++i) {
            if (!fragmentIndex_.contains(document_.fragments[i].name))
                fragmentIndex_.insert(document_.fragments[i].name, i);  // the first definition wins
            // Only the definition that fragments_ resolves the name to is walked; the other
            // definitions with that name keep empty facts.
            if (fragments_.value(document_.fragments[i].name) == &document_.fragments[i])
                walker.walkFragment(document_.fragments[i], fragmentFacts_[i]);
        }

        // The cycle check runs regardless of budget, and it must come before checkDepth, which
        // reads the post-order it records.
        const bool acyclic = checkFragmentCycles();
        bool withinBudget = checkUnusedFragments();
        // The loop stops at the first operation that exhausts the budget, and the remaining
        // operations are not checked.
        for (size_t i = 0; withinBudget && i < document_.operations.size(); ++i)
            withinBudget = checkVariables(document_.operations[i], i);
        // The response-key rule follows spreads recursively; it needs acyclic, bounded fragments.
        if (withinBudget && acyclic && checkDepth())
            withinBudget = checkResponseKeys(schema_, fragments_, walker.selectionSets(), budget_, errors_);
        // A single error covers any cut-short check, however many were skipped.
        if (!withinBudget)
            errors_.push_back(Error{QStringLiteral("The document is too complex to validate."), {}});
        return std::move(errors_);
    }

private:
    void error(const SourceLocation& at, const QString& message) { errors_.push_back(Error{message, {at}}); }

    void checkOperations() {
        QSet<QString> names;
        for (const OperationDefinition& op : document_.operations) {
            if (op.name.isEmpty()) {
                if (document_.operations.size() > 1)
                    error(op.location, QStringLiteral("This anonymous operation must be the only defined operation."));
            } else if (names.contains(op.name)) {
                error(op.location, QStringLiteral("There can be only one operation named \"%1\".").arg(op.name));
            }
            // Empty names are inserted too, which is harmless because anonymous operations never
            // reach the duplicate test.
            names.insert(op.name);
            if (!schema_.rootType(op.type))
                error(op.location, QStringLiteral("Schema is not configured to execute %1 operation.").arg(operationTypeName(op.type)));
            if (op.type == OperationType::Subscription) {
                // Only field selections made directly in the operation are counted; spreads and
                // inline fragments are not, so "subscription { a ...F }" counts 1.
                int fields = 0;
                for (const Selection& s : op.selectionSet.selections)
                    fields += s.kind == Selection::Kind::Field ? 1 : 0;
                if (fields > 1) {
                    const QString name = op.name.isEmpty() ? QStringLiteral("Anonymous Subscription")
                                                           : QStringLiteral("Subscription \"%1\"").arg(op.name);
                    error(op.location, QStringLiteral("%1 must select only one top level field.").arg(name));
                }
            }
        }
    }

    void checkFragmentNames() {
        QSet<QString> names;
        for (const FragmentDefinition& f : document_.fragments) {
            if (names.contains(f.name))
                error(f.location, QStringLiteral("There can be only one fragment named \"%1\".").arg(f.name));
            names.insert(f.name);
        }
    }

    // Spreads of a definition that name a known fragment, as fragment indexes.
    std::vector<std::pair<size_t, const DefinitionFacts::Spread*>> knownSpreads(const DefinitionFacts& facts) const {
        // Spreads naming no known fragment are dropped, so the graph holds only edges between
        // fragment indexes.
        std::vector<std::pair<size_t, const DefinitionFacts::Spread*>> out;
        for (const DefinitionFacts::Spread& spread : facts.spreads) {
            const auto it = fragmentIndex_.constFind(spread.selection->name);
            if (it != fragmentIndex_.constEnd())
                out.emplace_back(it.value(), &spread);
        }
        return out;
    }

    // Depth-first over the spread graph with an explicit stack, so long fragment chains cannot
    // exhaust the call stack. Reports each back edge as a cycle; records a post-order.
    bool checkFragmentCycles() {
        // White fragments are unvisited, Gray ones are on the current stack and Black ones are
        // finished.
        enum Color : quint8 { White, Gray, Black };
        std::vector<Color> color(document_.fragments.size(), White);
        struct Frame {
            size_t fragment;
            std::vector<std::pair<size_t, const DefinitionFacts::Spread*>> edges;
            size_t next = 0;
        };
        bool acyclic = true;
        for (size_t root = 0; root < document_.fragments.size(); ++root) {
            // Fragments that are not the first definition of their name are skipped, so each name
            // is a single node.
            if (color[root] != White || fragmentIndex_.value(document_.fragments[root].name) != root)
                continue;
            std::vector<Frame> stack;
            stack.push_back(Frame{root, knownSpreads(fragmentFacts_[root])});
            color[root] = Gray;
            while (!stack.empty()) {
                Frame& top = stack.back();
                // Once all of a fragment's edges are done, the fragment turns Black and joins the
                // post-order after every fragment it spreads.
                if (top.next == top.edges.size()) {
                    color[top.fragment] = Black;
                    postOrder_.push_back(top.fragment);
                    stack.pop_back();
                    continue;
                }
                // The edge is copied and next is advanced before any push, because push_back can
                // reallocate the stack; top is not used after the push.
                const auto [target, spread] = top.edges[top.next++];
                if (color[target] == Gray) {
                    acyclic = false;
                    QStringList via;
                    // The walk goes back to the frame of the target. For A→B→A the stack is [A, B]
                    // and start ends at 1, so via is "B"; for A spreading A, via is empty and the
                    // "within itself" message is used.
                    size_t start = stack.size();
                    while (start > 0 && stack[start - 1].fragment != target)
                        --start;
                    for (size_t i = start; i < stack.size(); ++i)
                        via << QStringLiteral("\"%1\"").arg(document_.fragments[stack[i].fragment].name);
                    const QString& name = document_.fragments[target].name;
                    error(spread->selection->location,
                          via.isEmpty() ? QStringLiteral("Cannot spread fragment \"%1\" within itself.").arg(name)
                                        : QStringLiteral("Cannot spread fragment \"%1\" within itself via %2.").arg(name, via.join(QStringLiteral(", "))));
                } else if (color[target] == White) {
                    color[target] = Gray;
                    stack.push_back(Frame{target, knownSpreads(fragmentFacts_[target])});
                }
            }
        }
        return acyclic;
    }

    // Effective depth with fragments inlined, from the post-order of the acyclic spread graph.
    bool checkDepth() {
        // Fragments are filled in post-order, so depth[target] is final before any fragment that
        // spreads it is computed.
        std::vector<int> depth(document_.fragments.size(), 0);
        auto effective = [&](const DefinitionFacts& facts) {
            int d = facts.depth;
            for (const auto& [target, spread] : knownSpreads(facts))
                d = qMax(d, spread->level - 1 + depth[target]);
            return d;
        };
        for (size_t f : postOrder_)
            depth[f] = effective(fragmentFacts_[f]);
        bool ok = true;
        for (size_t i = 0; i < document_.operations.size(); ++i) {
            // Operations and fragments are checked separately, so one deep fragment can yield both
            // a fragment error and an operation error.
            if (effective(operationFacts_[i]) > limits_.maxDepth) {
                error(document_.operations[i].location,
                      QStringLiteral("The operation nests deeper than %1 levels.").arg(limits_.maxDepth));
                ok = false;
            }
        }
        for (size_t f : postOrder_) {
            if (depth[f] > limits_.maxDepth) {
                error(document_.fragments[f].location, QStringLiteral("The fragment \"%1\" nests deeper than %2 levels.")
                                                           .arg(document_.fragments[f].name)
                                                           .arg(limits_.maxDepth));
                ok = false;
            }
        }
        return ok;
    }

    // Fragments reachable from an operation, breadth-first. Empty with `ok` false when the work
    // budget runs out.
    std::vector<size_t> reachableFragments(size_t operation, bool& ok) {
        std::vector<size_t> out;
        std::vector<bool> seen(document_.fragments.size(), false);
        auto visit = [&](const DefinitionFacts& facts) {
            // Each visited definition costs its spread count plus one, charged before its edges
            // are followed.
            budget_ -= qint64(facts.spreads.size()) + 1;
            for (const auto& edge : knownSpreads(facts))
                if (!seen[edge.first]) {
                    seen[edge.first] = true;
                    out.push_back(edge.first);
                }
        };
        visit(operationFacts_[operation]);
        // Visiting stops as soon as the budget goes negative, and the list gathered so far is
        // discarded below.
        for (size_t i = 0; i < out.size() && budget_ >= 0; ++i)
            visit(fragmentFacts_[out[i]]);
        ok = budget_ >= 0;
        if (!ok)
            out.clear();
        return out;
    }

    bool checkUnusedFragments() {
        std::vector<bool> used(document_.fragments.size(), false);
        bool ok = true;
        for (size_t op = 0; ok && op < document_.operations.size(); ++op)
            for (size_t f : reachableFragments(op, ok))
                used[f] = true;
        // When the budget runs out, no unused-fragment errors are reported, because the reach was
        // only partly computed.
        if (!ok)
            return false;
        for (size_t f = 0; f < document_.fragments.size(); ++f)
            if (!used[f] && fragmentIndex_.value(document_.fragments[f].name) == f)
                error(document_.fragments[f].location, QStringLiteral("Fragment \"%1\" is never used.").arg(document_.fragments[f].name));
        return true;
    }

    // Strips wrappers in step. A non-null variable may fill a nullable location but not the
    // reverse, and list depth must match. For example, [Int!]! in [Int] passes: [Int!] against
    // [Int], then Int! against Int, then Int against Int.
    static bool typesCompatible(const TypeRef& variable, const TypeRef& location) {
        if (location.isNonNull())
            return variable.isNonNull() && typesCompatible(variable.ofType(), location.ofType());
        if (variable.isNonNull())
            return typesCompatible(variable.ofType(), location);
        if (location.isList())
            return variable.isList() && typesCompatible(variable.ofType(), location.ofType());
        if (variable.isList())
            return false;
        return variable.name == location.name;
    }

    // A nullable variable may fill a non-null location only when it has a non-null default or the
    // location has its own default, and then it is compared with the location's inner type; for
    // example, $n: Int = 5 may be used where Int! is expected.
    static bool usageAllowed(const VariableDefinition& definition, const VariableUsage& usage) {
        const TypeRef& location = usage.expectedType;
        if (location.isNonNull() && !definition.type.isNonNull()) {
            const bool nonNullDefault = definition.defaultValue && definition.defaultValue->kind != Value::Kind::Null;
            if (!nonNullDefault && !usage.locationHasDefault)
                return false;
            return typesCompatible(definition.type, location.ofType());
        }
        return typesCompatible(definition.type, location);
    }

    bool checkVariables(const OperationDefinition& op, size_t index) {
        QHash<QString, const VariableDefinition*> defined;
        for (const VariableDefinition& v : op.variables) {
            // The first definition of each name is kept; later ones are reported and left out of
            // the type checks.
            if (defined.contains(v.name)) {
                error(v.location, QStringLiteral("There can be only one variable named \"$%1\".").arg(v.name));
                continue;
            }
            defined.insert(v.name, &v);
            const Schema::Type* type = schema_.namedType(v.type);
            if (!type) {
                error(v.type.location, QStringLiteral("Unknown type \"%1\".").arg(v.type.name));
            } else if (!type->isInput()) {
                error(v.location, QStringLiteral("Variable \"$%1\" cannot be non-input type \"%2\".").arg(v.name, v.type.toString()));
            } else if (v.defaultValue) {
                // The default literal is checked only when the type is known and is an input type.
                checkLiteral(schema_, *v.defaultValue, v.type, errors_);
            }
        }

        std::vector<const VariableUsage*> usages;
        for (const VariableUsage& u : operationFacts_[index].usages)
            usages.push_back(&u);
        bool ok = true;
        for (size_t f : reachableFragments(index, ok)) {
            // Collected usages also cost budget, so a large fragment fan-out can stop this check.
            budget_ -= qint64(fragmentFacts_[f].usages.size());
            for (const VariableUsage& u : fragmentFacts_[f].usages)
                usages.push_back(&u);
        }
        // Returning false here skips the undefined- and unused-variable reports for this
        // operation.
        if (!ok || budget_ < 0)
            return false;

        QSet<QString> used;
        QSet<const Value*> reported;
        for (const VariableUsage* usage : usages) {
            const QString& name = usage->variable->text;
            used.insert(name);
            const VariableDefinition* definition = defined.value(name);
            if (!definition) {
                // reported is keyed by the usage's Value node and is per operation, so a fragment
                // shared by two operations is reported once for each.
                if (reported.contains(usage->variable))
                    continue;
                reported.insert(usage->variable);
                error(usage->variable->location,
                      op.name.isEmpty() ? QStringLiteral("Variable \"$%1\" is not defined.").arg(name)
                                        : QStringLiteral("Variable \"$%1\" is not defined by operation \"%2\".").arg(name, op.name));
                continue;
            }
            // No type comparison is made when the usage position has no known type or the
            // variable's type is unknown; the latter was already reported above.
            if (usage->expectedType.name.isEmpty() || !schema_.namedType(definition->type))
                continue;
            if (!usageAllowed(*definition, *usage))
                error(usage->variable->location, QStringLiteral("Variable \"$%1\" of type \"%2\" used in position expecting type \"%3\".")
                                                     .arg(name, definition->type.toString(), usage->expectedType.toString()));
        }
        // A variable counts as used if the operation or any fragment it reaches uses it.
        for (const VariableDefinition& v : op.variables)
            if (!used.contains(v.name))
                error(v.location, op.name.isEmpty() ? QStringLiteral("Variable \"$%1\" is never used.").arg(v.name)
                                                    : QStringLiteral("Variable \"$%1\" is never used in operation \"%2\".").arg(v.name, op.name));
        return true;
    }

    const Schema& schema_;
    const Document& document_;
    ValidationLimits limits_;
    FragmentMap fragments_;
    QHash<QString, size_t> fragmentIndex_;
    std::vector<DefinitionFacts> operationFacts_;
    std::vector<DefinitionFacts> fragmentFacts_;
    std::vector<size_t> postOrder_;
    qint64 budget_;
    std::vector<Error> errors_;
};

} // namespace

// Public entry: builds a Validator for this call and returns its errors; an empty vector means the
// document passed.
std::vector<Error> validate(const Schema& schema, const Document& document, const ValidationLimits& limits) {
    return Validator(schema, document, limits).run();
}

} // namespace vl::gql
