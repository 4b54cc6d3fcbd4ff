#pragma once
// Test helpers: collect a bridge call's replies, and run a fake shell until nothing is pending.
#include "app/bridge/result.h"
#include "app/bridge/testing/fake_invoker.h"

#include <QCoreApplication>
#include <vector>

namespace vl::bridge::testing {

template <class T>
struct Capture {
    std::vector<Result<T>> results;
    Reply<T> reply() {
        return [this](const Result<T>& r) { results.push_back(r); };
    }
    const Result<T>& only() const { return results.at(0); }
};

// Delivers the fake shell's replies and the queued calls they cause until all is quiet.
inline void settle(FakeInvoker& shell) {
    do {
        shell.deliver();
        QCoreApplication::sendPostedEvents();
    } while (shell.pending() > 0);
}

} // namespace vl::bridge::testing
