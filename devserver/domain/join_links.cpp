/*
 * Names join-link roles, gives their token prefixes, checks the form of a token, and keeps links
 * in a hash keyed by token digest. Callers look a link up by digest, never by token text.
 */
#include "devserver/domain/join_links.h"

#include <QRegularExpression>

namespace vl::dev {

QString enumName(JoinLinkRole value) {
    switch (value) {
    case JoinLinkRole::Assistant: return QStringLiteral("ASSISTANT");
    case JoinLinkRole::Student: return QStringLiteral("STUDENT");
    case JoinLinkRole::Teacher: return QStringLiteral("TEACHER");
    }
    return {};
}

// The fallback 't' is used only for a value outside the enumeration, matching the struct's Teacher
// default.
QChar prefixOf(JoinLinkRole role) {
    switch (role) {
    case JoinLinkRole::Assistant: return u'a';
    case JoinLinkRole::Student: return u's';
    case JoinLinkRole::Teacher: return u't';
    }
    return u't';
}

// The digest is copied before the link is moved into the hash, because the moved-from link cannot
// supply the key. An existing entry is never replaced.
bool JoinLinkBook::add(JoinLink link) {
    if (links_.contains(link.digest)) return false;
    const QByteArray digest = link.digest;
    links_.insert(digest, std::move(link));
    return true;
}

const JoinLink* JoinLinkBook::find(const QByteArray& digest) const {
    const auto it = links_.constFind(digest);
    return it == links_.constEnd() ? nullptr : &*it;
}

// The returned pointer points into the hash and stays usable only until the next insertion into
// the book.
JoinLink* JoinLinkBook::findMutable(const QByteArray& digest) {
    const auto it = links_.find(digest);
    return it == links_.end() ? nullptr : &*it;
}

// Compiled once and shared by all calls. The anchors require the whole token to match, not a
// substring.
bool isWellFormedJoinToken(const QString& token) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{16,128}$"));
    return pattern.match(token).hasMatch();
}

} // namespace vl::dev
