#pragma once
// Salted password hashes (Argon2id through libsodium). The school keeps only these, never the
// passwords. The cost is libsodium's minimum: this is a local stand-in server whose tests hash
// every demo account at start.
#include <QByteArray>
#include <QString>

namespace vl::dev {

// A self-describing hash string ("$argon2id$…") with a fresh random salt.
QByteArray hashPassword(const QString& password);

// True when `password` is the one `hash` was made from. An empty or malformed hash never matches.
bool verifyPassword(const QByteArray& hash, const QString& password);

// A valid hash of no password anyone knows, for checks that must cost the same when the account
// does not exist.
const QByteArray& decoyPasswordHash();

} // namespace vl::dev
