/*
 * Builds the registry of named operations from source files in two passes. The first pass scans
 * each file, checks that it holds one definition whose kind fits its folder and whose name is its
 * file stem, and registers fragments. The second pass assembles each operation's sent text by
 * appending, depth first and once each, every fragment it reaches through spreads. Faults are
 * collected in problems_ rather than thrown.
 */
#include "app/api/documents.h"

#include "app/api/document_scan.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace vl::api {

namespace {

struct Parsed {
    QString file;
    QString stem;
    bool fragment = false;
    unsigned markers = 0;
    QString text;
    ScannedDocument scan;
};

// Takes the last path segment and removes a trailing ".graphql": "fragments/RoomFields.graphql"
// gives "RoomFields". A name without that suffix is kept whole.
QString stemOf(const QString& path) {
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".graphql"))) name.chop(8);
    return name;
}

} // namespace

Documents::Documents(const std::vector<DocumentSource>& sources) {
    std::vector<Parsed> parsed;
    parsed.reserve(sources.size());
    for (const DocumentSource& source : sources) {
        Parsed p;
        p.markers = source.markers;
        p.file = QString::fromUtf8(source.path);
        p.stem = stemOf(p.file);
        p.fragment = p.file.startsWith(QLatin1String("fragments/"));
        p.text = QString::fromUtf8(source.text);
        p.scan = scanDocument(p.text);
        // A malformed file is only reported here; it still goes through the checks below and may
        // be registered.
        if (!p.scan.wellFormed) problems_ << QStringLiteral("%1: not a well-formed document").arg(p.file);
        // A file failing this or any check below skips push_back, so it reaches neither map nor
        // the second pass.
        if (p.scan.definitions.size() != 1) {
            problems_ << QStringLiteral("%1: must hold exactly one definition").arg(p.file);
            continue;
        }
        const ScannedDefinition& def = p.scan.definitions.first();
        const bool isFragment = def.kind == DefinitionKind::Fragment;
        if (isFragment != p.fragment) {
            problems_ << QStringLiteral("%1: %2 in the wrong folder").arg(p.file, isFragment ? "fragment" : "operation");
            continue;
        }
        if (def.kind == DefinitionKind::Subscription) {
            problems_ << QStringLiteral("%1: subscriptions are not sent over this client").arg(p.file);
            continue;
        }
        // An anonymous operation has an empty name, so it never matches a nonempty stem.
        if (def.name != p.stem) {
            problems_ << QStringLiteral("%1: holds %2, not %3").arg(p.file, def.name, p.stem);
            continue;
        }
        if (isFragment) {
            // A duplicate is reported, but insert still replaces the earlier fragment with this
            // one.
            if (fragments_.contains(def.name)) problems_ << QStringLiteral("%1: duplicate fragment").arg(p.file);
            fragments_.insert(def.name, Fragment{p.text, p.scan.spreads});
        }
        parsed.push_back(std::move(p));
    }
    // Operations are assembled only after every fragment file is registered, so a spread resolves
    // whatever the source order.
    for (const Parsed& p : parsed) {
        if (p.fragment) continue;
        const ScannedDefinition& def = p.scan.definitions.first();
        // The first operation with a name keeps it. A later one, or one named like a fragment, is
        // reported and dropped.
        if (operations_.contains(def.name) || fragments_.contains(def.name)) {
            problems_ << QStringLiteral("%1: duplicate name %2").arg(p.file, def.name);
            continue;
        }
        const OperationKind kind = def.kind == DefinitionKind::Mutation ? OperationKind::Mutation : OperationKind::Query;
        operations_.insert(def.name, Operation{kind, assemble(def.name, p.text, p.scan.spreads), p.markers});
    }
}

// The seen set makes each fragment appear once and ends cycles: if AFields spreads BFields and
// BFields spreads AFields, the order is AFields, BFields. An unknown name is reported under the
// operation's name and skipped, but the document is still built.
QString Documents::assemble(const QString& name, const QString& text, const QStringList& spreads) {
    // Depth first, in spread order: the same order in which a GraphQL walker meets the spreads.
    QStringList order;
    QSet<QString> seen;
    // std::function lets the lambda call itself through the captured reference.
    std::function<void(const QStringList&)> visit = [&](const QStringList& names) {
        for (const QString& spread : names) {
            if (seen.contains(spread)) continue;
            seen.insert(spread);
            const auto it = fragments_.constFind(spread);
            if (it == fragments_.constEnd()) {
                problems_ << QStringLiteral("%1: spreads unknown fragment %2").arg(name, spread);
                continue;
            }
            order << spread;
            visit(it->spreads);
        }
    };
    visit(spreads);

    QString document = text;
    for (const QString& fragment : order) {
        // Each appended part starts on a new line; a newline is added only when the text so far
        // lacks one.
        if (!document.endsWith(QLatin1Char('\n'))) document += QLatin1Char('\n');
        document += fragments_.value(fragment).text;
    }
    return document;
}

const Documents& Documents::builtIn() {
    // Built once, on the first call, from the embedded sources. The language runs this
    // initialisation once even with concurrent callers.
    static const Documents documents(builtInDocumentSources());
    return documents;
}

QString Documents::documentFor(const QString& operationName) const {
    const auto it = operations_.constFind(operationName);
    return it == operations_.constEnd() ? QString() : it->document;
}

std::optional<OperationKind> Documents::kindOf(const QString& operationName) const {
    const auto it = operations_.constFind(operationName);
    if (it == operations_.constEnd()) return std::nullopt;
    return it->kind;
}

bool Documents::changesState(const QString& operationName) const {
    const auto it = operations_.constFind(operationName);
    return it != operations_.constEnd() && (it->kind == OperationKind::Mutation || (it->markers & kCommandMarker));
}

bool Documents::alwaysFromNetwork(const QString& operationName) const {
    const auto it = operations_.constFind(operationName);
    return it != operations_.constEnd() && (changesState(operationName) || (it->markers & kNetworkOnlyMarker));
}

QStringList Documents::operationNames() const {
    // QHash keys come in no fixed order, so they are sorted for a stable result.
    QStringList names = operations_.keys();
    names.sort();
    return names;
}

int Documents::count(OperationKind kind) const {
    return int(std::count_if(operations_.cbegin(), operations_.cend(),
                             [kind](const Operation& op) { return op.kind == kind; }));
}

} // namespace vl::api
