#pragma once
// The registry of the client's named operations: each operation's text with every fragment it
// spreads appended (transitively, each once, in first-spread order), its kind, and what its file
// declares about it (a query that changes state, a read always answered by the network).
#include "app/api/document_sources.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vl::api {

enum class OperationKind { Query, Mutation };

class Documents {
public:
    // `sources` are operation files ("<Name>.graphql", one operation each) and fragment files
    // ("fragments/<Name>.graphql", one fragment each).
    explicit Documents(const std::vector<DocumentSource>& sources);

    // The documents compiled into the client.
    static const Documents& builtIn();

    // The text sent for `operationName`; null for an unknown name.
    QString documentFor(const QString& operationName) const;
    std::optional<OperationKind> kindOf(const QString& operationName) const;
    // Changes state on the server: a mutation, or a query marked "# @command". Sent once per call
    // (never resent by the network layer), never served from or shared by the cache.
    bool changesState(const QString& operationName) const;
    // Never served from or shared by the cache: what changes state, and queries marked
    // "# @network-only" (answers that are only good once, such as signed addresses and tokens).
    bool alwaysFromNetwork(const QString& operationName) const;

    QStringList operationNames() const;  // sorted
    int count(OperationKind kind) const;
    int fragmentCount() const { return int(fragments_.size()); }

    // Faults found while building (a file without exactly one definition, a name that differs
    // from its file name, a spread of an unknown fragment, a duplicate name). Empty when sound.
    const QStringList& problems() const { return problems_; }

private:
    struct Fragment {
        QString text;
        QStringList spreads;
    };
    struct Operation {
        OperationKind kind;
        QString document;
        unsigned markers = 0;  // DocumentMarker bits
    };

    QString assemble(const QString& name, const QString& text, const QStringList& spreads);

    QHash<QString, Fragment> fragments_;
    QHash<QString, Operation> operations_;
    QStringList problems_;
};

} // namespace vl::api
