#pragma once
// Positions in GraphQL source text and the errors that point at them.
#include <QString>
#include <vector>

namespace vl::gql {

// 1-based line and column; the column counts UTF-16 code units from the start of the line.
struct SourceLocation {
    int line = 0;
    int column = 0;

    bool valid() const { return line > 0; }
    friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

struct Error {
    QString message;
    std::vector<SourceLocation> locations;

    // "3:14: message" (first location only), or the bare message when there is none.
    QString toString() const;
};

} // namespace vl::gql
