#pragma once
// The operation and fragment documents compiled into the client (generated at build time from
// app/api/operations by gen/embed_documents.cmake).
#include <vector>

namespace vl::api {

struct DocumentSource {
    const char* path;  // relative to the operations folder: "ClassroomMe.graphql", "fragments/X.graphql"
    const char* text;  // the file's UTF-8 text
};

const std::vector<DocumentSource>& builtInDocumentSources();

} // namespace vl::api
