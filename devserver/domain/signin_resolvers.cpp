/*
 * Wires the sign-in GraphQL fields to a SignIn service and a SchoolStore, which each lambda
 * captures by reference. Every resolver takes the request's credentials from the context, passes
 * the arguments to SignIn or to the school lookups, and turns the reply into JSON, or into an
 * empty result when nothing is found. The mutations whose SignIn call can be refused send their
 * LoginAnswer through answer(), so a Refusal becomes a refusal result instead of a LoginResult
 * payload. Query.me and Query.signedOutReason make the same signIn.me call, and each returns one
 * half of the MeAnswer.
 */
#include "devserver/domain/signin_resolvers.h"

#include "devserver/domain/domain_json.h"
#include "devserver/domain/resolver_auth.h"
#include "devserver/domain/school_lookup.h"

namespace vl::dev {
namespace {

using gql::ResolveContext;
using gql::ResolverResult;

// A missing key and a non-string value such as a number both give an empty QString, so callers
// pass empty text on instead of failing.
QString optionalText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

LoginInput loginInputOf(const QJsonObject& input) {
    LoginInput in;
    in.username = optionalText(input, QStringLiteral("username"));
    in.password = optionalText(input, QStringLiteral("password"));
    // schoolCode is assigned only when it is a string; otherwise it keeps LoginInput's default
    // instead of being set to empty text.
    if (input.value("schoolCode").isString()) in.schoolCode = input.value("schoolCode").toString();
    // The parse helpers return an optional, so an absent or unrecognised client or surface falls
    // back to Web and Console through value_or.
    in.client = parseClientKind(optionalText(input, QStringLiteral("client"))).value_or(ClientKind::Web);
    in.surface = parseSurface(optionalText(input, QStringLiteral("surface"))).value_or(Surface::Console);
    const QJsonValue device = input.value("device");
    // device is filled only when the argument is an object; inside it, an unrecognised platform
    // becomes Web and a missing label becomes empty.
    if (device.isObject()) {
        const QJsonObject d = device.toObject();
        in.device = DeviceInput{parseDevicePlatform(optionalText(d, QStringLiteral("platform"))).value_or(DevicePlatform::Web),
                                optionalText(d, QStringLiteral("label"))};
    }
    return in;
}

// The Refusal alternative is checked first, so std::get on the next line only ever sees a
// LoginResult.
ResolverResult answer(const LoginAnswer& answer) {
    if (const auto* refusal = std::get_if<Refusal>(&answer)) return refusalResult(*refusal);
    return toJson(std::get<LoginResult>(answer));
}

} // namespace

void registerSignInResolvers(gql::ResolverRegistry& registry, SignIn& signIn, const SchoolStore& store) {
    registry.add("Query", "me", [&signIn](const ResolveContext& ctx) -> ResolverResult {
        const RequestCredentials& c = credentialsOf(ctx);
        const MeAnswer me = signIn.me(c.token, c.deviceKey);
        // When there is no signed-in user, the empty ResolverResult is what the test reads back as
        // a null "me".
        return me.me ? ResolverResult(toJson(*me.me)) : ResolverResult();
    });
    registry.add("Query", "signedOutReason", [&signIn](const ResolveContext& ctx) -> ResolverResult {
        const RequestCredentials& c = credentialsOf(ctx);
        const MeAnswer me = signIn.me(c.token, c.deviceKey);
        return me.signedOutReason ? ResolverResult(enumName(*me.signedOutReason)) : ResolverResult();
    });
    registry.add("Query", "schoolByCode", [&store](const ResolveContext& ctx) -> ResolverResult {
        // The code argument is passed untrimmed; the test shows " DEMO" still finds "demo", so the
        // lookup handles case and spacing.
        const School* school = schoolByCode(store, ctx.args.value("code").toString());
        return school ? ResolverResult(schoolJson(*school)) : ResolverResult();
    });
    registry.add("Query", "schoolByHost", [&store](const ResolveContext& ctx) -> ResolverResult {
        // The host comes from the request credentials, not from a field argument.
        const School* school = schoolByHost(store, credentialsOf(ctx).host);
        return school ? ResolverResult(schoolJson(*school)) : ResolverResult();
    });
    registry.add("Mutation", "login", [&signIn](const ResolveContext& ctx) {
        return answer(signIn.login(loginInputOf(ctx.args.value("input").toObject()), credentialsOf(ctx).deviceKey));
    });
    registry.add("Mutation", "completeFirstPasswordChange", [&signIn](const ResolveContext& ctx) {
        const QJsonObject input = ctx.args.value("input").toObject();
        return answer(signIn.completeFirstPassword(optionalText(input, QStringLiteral("ticket")),
                                                   optionalText(input, QStringLiteral("newPassword")),
                                                   credentialsOf(ctx).deviceKey));
    });
    registry.add("Mutation", "resolveDeviceLimit", [&signIn](const ResolveContext& ctx) {
        // Unlike completeFirstPasswordChange, this field reads ticket and signOutDeviceId as
        // top-level arguments rather than from an input object.
        return answer(signIn.resolveDeviceLimit(optionalText(ctx.args, QStringLiteral("ticket")),
                                                optionalText(ctx.args, QStringLiteral("signOutDeviceId")),
                                                credentialsOf(ctx).deviceKey));
    });
    registry.add("Mutation", "logout", [&signIn](const ResolveContext& ctx) -> ResolverResult {
        const RequestCredentials& c = credentialsOf(ctx);
        // SignIn's reply is returned as it is; the test shows true on the first logout and false
        // on the next.
        return signIn.logout(c.token, c.deviceKey);
    });
}

} // namespace vl::dev
