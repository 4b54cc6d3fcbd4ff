#pragma once
// How a query uses the cache, chosen per query by the screen that runs it.
#include <QString>
#include <optional>

namespace vl::api::cache {

enum class FetchPolicy {
    CacheFirst,       // the cache when it holds the whole answer, else the network
    CacheAndNetwork,  // the cache at once when it holds the answer, then the network's answer
    NetworkOnly,      // always the network (the answer is still written to the cache)
    CacheOnly,        // never the network; a miss when the cache lacks anything
};

// "cache-first", "cache-and-network", "network-only", "cache-only".
QString fetchPolicyName(FetchPolicy policy);
std::optional<FetchPolicy> fetchPolicyFromName(const QString& name);

} // namespace vl::api::cache
