/*
 * Tests `subjectSlug` on its own, then tests the controller against the fixture's fake API. `open`
 * builds a controller and flushes so that its query is sent. Each test then answers the query and
 * checks the router's path and the store's flash.
 */
#include "day/entry/subject_link_controller.h"

#include "app/frame/router.h"
#include "day/entry/entry_test_data.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

using namespace testing;

// The length limit is tested at both edges, 128 accepted and 129 rejected. A leading dash, a
// space, a slash, non-ASCII letters and an empty string are all rejected.
TEST(SubjectSlug, LowerCaseLettersDigitsAndDashes) {
    EXPECT_EQ(subjectSlug("3a-anh"), QString("3a-anh"));
    EXPECT_EQ(subjectSlug("3A-Anh"), QString("3a-anh"));
    EXPECT_EQ(subjectSlug(QString(128, 'a')), QString(128, 'a'));
    for (const QString& bad : {QString(), QStringLiteral("-3a"), QStringLiteral("3a anh"), QStringLiteral("3a/anh"),
                              QStringLiteral("tiếng-việt"), QString(129, 'a')})
        EXPECT_FALSE(subjectSlug(bad)) << bad.toStdString();
}

// The signed-in session and an opened "/l/3a-anh" give the router a current path, which each
// controller then replaces.
class SubjectLinkTest : public ApiFixture {
protected:
    SubjectLinkTest() {
        router.setSession(frame::SessionState::signedIn());
        router.open(QStringLiteral("/l/3a-anh"));
    }
    // Flushing after construction lets the tests count the sent query right away.
    std::unique_ptr<SubjectLinkController> open(const QString& slug) {
        SubjectLinkSetup setup;
        setup.api = &api;
        setup.store = &store;
        setup.router = &router;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.slug = slug;
        // Returned as a unique_ptr so the controller stays alive until the test delivers its
        // answer.
        auto c = std::make_unique<SubjectLinkController>(std::move(setup));
        flush();
        return c;
    }
    // The router shares the fixture's store, which is where `home` leaves its flash.
    frame::Router router{store, {}};
};

// The mixed-case slug must be sent lower-cased, and an OPEN answer must reach the room check
// without a flash.
TEST_F(SubjectLinkTest, AnOpenClassGoesToItsRoomCheck) {
    auto c = open("3A-Anh");
    ASSERT_EQ(sent("ClassroomRoomEntry"), 1);
    EXPECT_EQ(last("ClassroomRoomEntry")->variables(), (QJsonObject{{"slug", "3a-anh"}}));
    ASSERT_TRUE(answerData("ClassroomRoomEntry", entryData("OPEN")));
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a/kiem-tra"));
    EXPECT_FALSE(store.flash());
}

// Each case resets the flash and the path first, so a case cannot pass on what the previous one
// left behind. The unknown-slug and network cases expect no flash at all.
TEST_F(SubjectLinkTest, EveryOtherAnswerGoesToMyDayWithItsReason) {
    const struct {
        const char* name;
        api::TransportReply reply;
        std::optional<QString> flash;
    } cases[] = {
        {"not yet", FakeTransport::data(entryData("NOT_YET")), QString::fromUtf8("Tiếng Anh · 3A chưa tới giờ học — mở lúc 18:45")},
        {"ended", FakeTransport::data(entryData("ENDED")), QString::fromUtf8("Buổi Tiếng Anh · 3A hôm nay đã kết thúc")},
        {"no lesson", FakeTransport::data(entryData("NO_LESSON_TODAY")), QString::fromUtf8("Hôm nay môn Tiếng Anh · 3A không có buổi học")},
        {"forbidden", FakeTransport::refusal("FORBIDDEN", "no", {{"reason", "ROOM_FORBIDDEN"}}),
         QString::fromUtf8("Tài khoản này không thuộc lớp nên chưa vào được.")},
        {"unknown slug", FakeTransport::data({{"roomEntry", QJsonValue::Null}}), std::nullopt},
        {"network", FakeTransport::unreachable(), std::nullopt},
    };
    for (const auto& c : cases) {
        store.setFlash(std::nullopt);
        router.replace(QStringLiteral("/l/3a-anh"));
        auto link = open("3a-anh");
        ASSERT_TRUE(answer("ClassroomRoomEntry", c.reply)) << c.name;
        EXPECT_EQ(router.path(), QStringLiteral("/")) << c.name;
        // Compares only the flash title, or no flash, with the expected text.
        EXPECT_EQ(store.flash() ? std::optional(store.flash()->title) : std::nullopt, c.flash) << c.name;
    }
}

// "../../etc" fails the slug pattern, so no query is sent and the route goes home at once.
TEST_F(SubjectLinkTest, ASlugThatIsNotOneAsksNothing) {
    auto c = open("../../etc");
    EXPECT_EQ(sent("ClassroomRoomEntry"), 0);
    EXPECT_EQ(router.path(), QStringLiteral("/"));
}

} // namespace
} // namespace vl::day
