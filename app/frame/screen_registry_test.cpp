/*
 * Checks lookup and refusal in the registry. Two screens are added, one without a factory, then
 * found by name. An unknown name gives null, and names() keeps the order of adding.
 */
#include "app/frame/screen_registry.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vl::frame {
namespace {

TEST(ScreenRegistry, FindsScreensByNameAndRefusesTwoOfOneName) {
    ScreenRegistry registry;
    registry.add({QStringLiteral("myDay"), QUrl(QStringLiteral("qrc:/a/MyDay.qml"))});
    registry.add({QStringLiteral("signIn"), QUrl(QStringLiteral("qrc:/a/SignIn.qml")),
                  [](const ScreenRequest&, QObject*) -> QObject* { return nullptr; }});

    ASSERT_NE(registry.find(QStringLiteral("signIn")), nullptr);
    EXPECT_EQ(registry.find(QStringLiteral("signIn"))->component, QUrl(QStringLiteral("qrc:/a/SignIn.qml")));
    EXPECT_TRUE(registry.find(QStringLiteral("signIn"))->model);
    EXPECT_FALSE(registry.find(QStringLiteral("myDay"))->model);
    EXPECT_EQ(registry.find(QStringLiteral("room")), nullptr);
    EXPECT_EQ(registry.names(), (QStringList{QStringLiteral("myDay"), QStringLiteral("signIn")}));

    // Each of the three refused adds throws and leaves the registry as it was, so the count is
    // still two at the end.
    EXPECT_THROW(registry.add({QStringLiteral("myDay"), QUrl(QStringLiteral("qrc:/b/Other.qml"))}), std::logic_error);
    EXPECT_THROW(registry.add({QString(), QUrl(QStringLiteral("qrc:/b/Other.qml"))}), std::logic_error);
    EXPECT_THROW(registry.add({QStringLiteral("room"), QUrl()}), std::logic_error);
    EXPECT_EQ(registry.names().size(), 2);
}

} // namespace
} // namespace vl::frame
