#include "devserver/domain/session_access.h"

#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "devserver/domain/demo_school.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

qint64 instant(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

TEST(SessionAccess, PeopleOfTheClassWatchAndItsMainTeacherHosts) {
    testing::FakeClock clock(instant("2026-09-28T10:07:42+07:00"));
    SchoolStore store;
    ASSERT_EQ(DemoSchool::loadBuiltIn(store, clock, SystemRandom::instance()), QString());
    const QString open = QStringLiteral("cs-mon-3a-tv-20260928-0947");    // 3A, Tiếng Việt: open now
    const QString ended = QStringLiteral("cs-mon-3b-tv-20260928-0727");   // 3B, Tiếng Việt: over
    const QString notYet = QStringLiteral("cs-mon-5a-ta-20260928-1237");  // 5A, Tiếng Anh: opens at 12:22
    const struct Row {
        const char* account;
        QString session;
        bool mayWatch;
        bool host;
    } rows[] = {
        {"gv-huong", open, true, true},        // main teacher
        {"tg-maianh", open, true, false},      // assistant
        {"hs-3a-02", open, true, false},       // a student of the class
        {"hs-3b-01", open, false, false},      // a student of another class
        {"gv-minh", open, false, false},       // teaches the class another subject
        {"ph-hung", open, false, false},       // a parent
        {"nv-trang", open, false, false},      // school staff outside the class
        {"gv-huong", ended, true, false},      // her session, but its room has closed
        {"gv-huong", notYet, true, false},     // she assists it; it is not open yet either
        {"gv-minh", notYet, true, false},      // its main teacher, before the room opens
        {"gv-huong", QStringLiteral("cs-mon-3a-tv-20260928-0948"), false, false},  // no lesson then
        {"gv-huong", QStringLiteral("khong-co"), false, false},
        {"", open, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.account) + " " + row.session.toStdString());
        EXPECT_EQ(mayWatchSession(store, row.account, row.session), row.mayWatch);
        EXPECT_EQ(isSessionHost(store, row.account, row.session, clock.wallMs()), row.host);
    }
    EXPECT_TRUE(isSessionHost(store, "gv-minh", notYet, instant("2026-09-28T12:22:00+07:00")));
}

} // namespace
} // namespace vl::dev
