/*
 * Shares one devserver process and its control client across every test of a suite. SetUpTestSuite
 * starts them once, each test's SetUp resets the server through control before the test body runs,
 * and TearDownTestSuite drops the control client before the process it was built on.
 */
#pragma once
// One devserver process per test suite, put back to its seed before each test.
#include "tests/support/dev_server_control.h"
#include "tests/support/dev_server_process.h"

#include <gtest/gtest.h>
#include <memory>

namespace vl::testing {

class DevServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<DevServerProcess>();
        // A failed start leaves server_ null and keeps the error text, so every test's SetUp fails
        // with that message instead of dereferencing a missing process.
        if (!server_->start()) {
            startError_ = server_->errorString();
            server_.reset();
            return;
        }
        control_ = std::make_unique<DevServerControl>(*server_);
    }
    static void TearDownTestSuite() {
        control_.reset();
        server_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(server_) << startError_.toStdString();
        ASSERT_TRUE(control_->reset()) << control_->errorString().toStdString();
    }

    static DevServerProcess& server() { return *server_; }
    static DevServerControl& control() { return *control_; }

private:
    static inline std::unique_ptr<DevServerProcess> server_;
    static inline std::unique_ptr<DevServerControl> control_;
    static inline QString startError_;
};

} // namespace vl::testing
