/*
 * One table runs each origin against two configurations that differ only in localOriginMode, so
 * the two expected columns show which acceptances depend on the local asset server.
 */
#include "shell/commands/capture_origin.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureOrigin, OnlyTheAppSchemeAndTheLocalAssetServerAreOwn) {
    const vl::shell::OwnOrigins local{QStringLiteral("velinora"), true, 47871};
    const vl::shell::OwnOrigins embedded{QStringLiteral("velinora"), false, 47871};
    const struct {
        const char* origin;
        bool ownLocal;
        bool ownEmbedded;
    } rows[] = {
        {"velinora://localhost", true, true},
        {"VELINORA://LOCALHOST", true, true},
        {"velinora://localhost:9", false, false},
        {"velinora://evil.example", false, false},
        {"http://localhost:47871", true, false},
        {"http://localhost:47872", false, false},
        {"http://localhost", false, false},
        {"https://localhost:47871", false, false},
        {"http://127.0.0.1:47871", false, false},
        {"http://user@localhost:47871", false, false},
        {"http://localhost.evil.example:47871", false, false},
        {"", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.origin);
        // The empty row yields an invalid QUrl, which the first check rejects.
        const QUrl origin(QLatin1String(row.origin));
        EXPECT_EQ(vl::shell::isOwnCaptureOrigin(origin, local), row.ownLocal);
        EXPECT_EQ(vl::shell::isOwnCaptureOrigin(origin, embedded), row.ownEmbedded);
    }
}

} // namespace
