/*
 * Gives resolvers the request's credentials, the account signed in with them, and the shared
 * GraphQL error results built with ResolverResult::fail.
 */
#include "devserver/domain/resolver_auth.h"

#include "devserver/domain/domain_enums.h"

namespace vl::dev {

const RequestCredentials& credentialsOf(const gql::ResolveContext& ctx) {
    // A request without RequestCredentials state gets this empty one, so callers always receive a
    // reference and authenticate sees no token and no device key.
    static const RequestCredentials none;
    const RequestCredentials* credentials = ctx.requestAs<RequestCredentials>();
    return credentials ? *credentials : none;
}

gql::ResolverResult refusalResult(const Refusal& refusal) {
    QJsonObject extensions;
    // revokedReason appears in the extensions only when the refusal carries one.
    if (refusal.revokedReason) extensions.insert("revokedReason", enumName(*refusal.revokedReason));
    return gql::ResolverResult::fail(refusal.code, refusal.message, refusal.reason, extensions);
}

SignedInAnswer signedInAccount(const gql::ResolveContext& ctx, SignIn& signIn) {
    const RequestCredentials& c = credentialsOf(ctx);
    const AuthAnswer auth = signIn.authenticate(c.token, c.deviceKey);
    // authenticate answers either a refusal or a session; the refusal becomes the resolver's
    // error, and the session yields its account.
    if (const auto* refusal = std::get_if<Refusal>(&auth)) return refusalResult(*refusal);
    return std::get<AuthSession>(auth).account;
}

gql::ResolverResult roomForbidden() {
    return gql::ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Tài khoản này không thuộc lớp."),
                                     QStringLiteral("ROOM_FORBIDDEN"));
}

gql::ResolverResult notFound(const QString& message) {
    return gql::ResolverResult::fail(QStringLiteral("NOT_FOUND"), message);
}

gql::ResolverResult badRequest(const QString& message, const QString& reason) {
    return gql::ResolverResult::fail(QStringLiteral("BAD_REQUEST"), message, reason);
}

} // namespace vl::dev
