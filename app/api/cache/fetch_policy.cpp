/*
 * Maps each FetchPolicy to its text name and back through one table, so both directions use the
 * same spellings.
 */
#include "app/api/cache/fetch_policy.h"

namespace vl::api::cache {

namespace {
struct Named {
    FetchPolicy policy;
    const char* name;
};
constexpr Named kNames[] = {{FetchPolicy::CacheFirst, "cache-first"},
                            {FetchPolicy::CacheAndNetwork, "cache-and-network"},
                            {FetchPolicy::NetworkOnly, "network-only"},
                            {FetchPolicy::CacheOnly, "cache-only"}};
} // namespace

QString fetchPolicyName(FetchPolicy policy) {
    for (const Named& n : kNames)
        if (n.policy == policy) return QString::fromLatin1(n.name);
    // A value missing from the table gives a null QString.
    return {};
}

std::optional<FetchPolicy> fetchPolicyFromName(const QString& name) {
    for (const Named& n : kNames)
        if (name == QLatin1String(n.name)) return n.policy;
    return std::nullopt;
}

} // namespace vl::api::cache
