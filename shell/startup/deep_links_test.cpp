/*
 * Tests which arguments count as links of the scheme, and that current() reflects only the launch
 * arguments. It also checks that each deliver() call with links emits exactly one new-url event
 * carrying them in order.
 */
#include "shell/startup/deep_links.h"

#include "shell/command_invoker.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using vl::shell::DeepLinks;
using vl::shell::ShellEvents;

namespace {
const QString kScheme = QStringLiteral("velinora-teacher");
}

TEST(DeepLinks, LinksInArguments) {
    struct Case { QStringList arguments; QStringList links; };
    // The last cases show that the colon must follow the scheme directly. A longer scheme, another
    // scheme, a link inside an http URL and the bare scheme word all give nothing.
    const Case cases[] = {
        {{}, {}},
        {{"--verbose", "/tmp/file"}, {}},
        {{"velinora-teacher://j/abc"}, {"velinora-teacher://j/abc"}},
        {{"VELINORA-TEACHER://j/abc"}, {"VELINORA-TEACHER://j/abc"}}, // scheme case is ignored, text kept
        {{"x", "velinora-teacher:j/1", "velinora-teacher://j/2"}, {"velinora-teacher:j/1", "velinora-teacher://j/2"}},
        {{"velinora-teachers://j/abc", "velinora://x/edu/l/y", "http://velinora-teacher://"}, {}},
        {{"velinora-teacher"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeepLinks::linksIn(c.arguments, kScheme), c.links) << c.arguments.join(u' ').toStdString();
}

TEST(DeepLinks, CurrentIsNullWithoutLaunchLinksAndStable) {
    ShellEvents events;
    DeepLinks links(kScheme, &events);
    EXPECT_TRUE(links.current().isNull());
    links.setLaunchArguments({"--x", "velinora-teacher://j/first"});
    const QJsonValue expected = QJsonArray{"velinora-teacher://j/first"};
    EXPECT_EQ(links.current(), expected);
    // Later links are events; they never change what launched the process.
    links.deliver({"velinora-teacher://j/later"});
    EXPECT_EQ(links.current(), expected);
}

TEST(DeepLinks, DeliverEmitsOneNewUrlEventPerHandOver) {
    ShellEvents events;
    DeepLinks links(kScheme, &events);
    // The spy records each event's name and payload as arguments 0 and 1.
    QSignalSpy spy(&events, &ShellEvents::event);
    links.deliver({"--flag"});
    EXPECT_EQ(spy.count(), 0);
    // Non-link arguments are dropped from the payload, and the two links keep their order.
    links.deliver({"velinora-teacher://j/a", "other", "velinora-teacher://j/b"});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("deep-link://new-url"));
    EXPECT_EQ(spy[0][1].value<QJsonValue>(), QJsonValue(QJsonArray{"velinora-teacher://j/a", "velinora-teacher://j/b"}));
}
