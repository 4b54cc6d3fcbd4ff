/*
 * Tests SchoolBannerModel against a FakeClock set to a Monday morning at 8:30 and a real AppStore
 * on that clock: the greeting and date are fixed when the model is built, the name and logo follow
 * the store, and repeated values emit nothing.
 */
#include "app/signin/school_banner_model.h"

#include "app/frame/app_store.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vl;
using namespace vl::signin;

namespace {

class SchoolBannerModelTest : public ::testing::Test {
protected:
    SchoolBannerModelTest() {
        clock.setWallMs(QDateTime(QDate(2026, 11, 23), QTime(8, 30)).toMSecsSinceEpoch());
    }
    QString text(const char* key) { return appTable().t(key); }

    vl::testing::FakeClock clock;
    frame::AppStore store{clock, {}};
};

TEST_F(SchoolBannerModelTest, GreetingAndDateComeFromTheClockWhenOpened) {
    SchoolBannerModel banner(&appTable(), clock);
    EXPECT_EQ(banner.greeting(), text("signIn.greetMorning"));
    EXPECT_EQ(banner.today(), QString::fromUtf8("Thứ Hai, 23 tháng 11"));
    // Advancing 36 hours lands on the next evening, yet both values stay as they were, since they
    // are read only in the constructor.
    clock.advance(24 * 3600 * 1000 + 12 * 3600 * 1000);  // the next evening
    EXPECT_EQ(banner.greeting(), text("signIn.greetMorning"));
    EXPECT_EQ(banner.today(), QString::fromUtf8("Thứ Hai, 23 tháng 11"));
}

TEST_F(SchoolBannerModelTest, NameAndLogoFollowTheStore) {
    store.setSchoolName(QString::fromUtf8("Trường Demo"));
    store.setSchoolLogo(QString("http://127.0.0.1:1/logo.png"));
    SchoolBannerModel banner(&appTable(), clock);
    banner.setFallbackTitle("Hero");
    banner.followStore(&store);
    EXPECT_EQ(banner.schoolName(), QString::fromUtf8("Trường Demo"));
    EXPECT_EQ(banner.schoolLogo(), "http://127.0.0.1:1/logo.png");
    EXPECT_EQ(banner.title(), QString::fromUtf8("Trường Demo"));

    // The spy starts after followStore, so it counts only the two store changes below, each of
    // which makes setSchool emit once.
    QSignalSpy changed(&banner, &SchoolBannerModel::changed);
    store.setSchoolName("ABC");
    EXPECT_EQ(banner.title(), "ABC");
    store.setSchoolLogo(std::nullopt);
    EXPECT_TRUE(banner.schoolLogo().isEmpty());
    EXPECT_EQ(changed.count(), 2);

    // Without a name neither the logo nor the name shows; the fallback title does.
    store.setSchoolLogo(QString("http://127.0.0.1:1/other.png"));
    // The logo is set while the name is still there; once the name is cleared, schoolLogo returns
    // empty even though a logo is still held, and the title falls back to the fallback title.
    store.setSchoolName({});
    EXPECT_TRUE(banner.schoolName().isEmpty());
    EXPECT_TRUE(banner.schoolLogo().isEmpty());
    EXPECT_EQ(banner.title(), "Hero");
}

TEST_F(SchoolBannerModelTest, SettingTheSameSchoolAgainChangesNothing) {
    SchoolBannerModel banner(&appTable(), clock);
    banner.setSchool("ABC", "logo.png");
    QSignalSpy changed(&banner, &SchoolBannerModel::changed);
    banner.setSchool("ABC", "logo.png");
    // No fallback title was set, so clearing it is a no-op and emits nothing.
    banner.setFallbackTitle({});
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
