#pragma once
// The slip password is never kept as typed. The sign-in screen hands the first-password screen a
// keyed digest of it instead: the key is random and lives only in this process, so the digest is
// enough to tell a new password apart from the slip's and useless anywhere else.
#include <QString>

namespace vl::signin {

// Hex HMAC-SHA-256 of `password` under this process's key; empty for an empty password.
QString slipPasswordDigest(const QString& password);

} // namespace vl::signin
