#pragma once
// Addresses the frame shows or loads: server asset paths made absolute, and a school's web address.
#include <QString>

namespace vl::bridge {

// A server asset path ("/edu/school-logo/<code>?v=…") resolved against the GraphQL endpoint.
// Empty or null → null; a value not starting with "/" is returned unchanged, as is one that
// cannot be resolved. A value that would leave the endpoint's scheme, host and port ("//host/…")
// is not a server path and gives null.
QString bffAssetUrl(const QString& path, const QString& graphqlUrl);

// "<code>.<publicDomain>", printed in sign-in texts.
QString schoolWebAddress(const QString& code, const QString& publicDomain);

// The public domain of this build (build setting VELINORA_PUBLIC_DOMAIN).
QString buildPublicDomain();

} // namespace vl::bridge
