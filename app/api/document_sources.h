#pragma once
// The operation and fragment documents compiled into the client (generated at build time from
// app/api/operations by gen/embed_documents.cmake), with the markers their files declare.
#include <vector>

namespace vl::api {

// What an operation file declares about itself in a comment line of its own ("# @command"), read
// at build time. See app/api/operations/README.md.
enum DocumentMarker : unsigned {
    kCommandMarker = 1u << 0,      // "# @command": a query that changes state on the server
    kNetworkOnlyMarker = 1u << 1,  // "# @network-only": a read always answered by the network
};

struct DocumentSource {
    const char* path;      // relative to the operations folder: "ClassroomMe.graphql", "fragments/X.graphql"
    const char* text;      // the file's UTF-8 text
    unsigned markers = 0;  // DocumentMarker bits
};

const std::vector<DocumentSource>& builtInDocumentSources();

} // namespace vl::api
