#pragma once
// Personal join links: a token that signs one account in for one class session, within a window of
// validity. The store keeps only the token's digest; the text goes to its owner once, when issued.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace vl::dev {

// The role a link carries; its token starts with the role's letter (t, a, s).
enum class JoinLinkRole { Assistant, Student, Teacher };

QString enumName(JoinLinkRole value);
QChar prefixOf(JoinLinkRole role);

struct JoinLink {
    QByteArray digest;  // SHA-256 of the token
    QString accountId;
    QString sessionId;
    JoinLinkRole role = JoinLinkRole::Teacher;
    qint64 validFromMs = 0;
    qint64 validUntilMs = 0;
    bool revoked = false;
    QSet<QByteArray> redeemedOn;  // device key digests of the machines that redeemed it
};

class JoinLinkBook {
public:
    // False when the digest is taken.
    bool add(JoinLink link);
    const JoinLink* find(const QByteArray& digest) const;
    JoinLink* findMutable(const QByteArray& digest);
    bool contains(const QByteArray& digest) const { return links_.contains(digest); }

private:
    QHash<QByteArray, JoinLink> links_;
};

// A join token's form: 16 to 128 letters, digits, `_` or `-`.
bool isWellFormedJoinToken(const QString& token);

} // namespace vl::dev
