/*
 * Tests AppStore with a FakeClock and a FakeNote. They cover reading the note at construction,
 * writing it on setSignedOut, the clock stamp of setEntered, what reset and resetForSignIn clear
 * and keep, notification only on change, and the shape of the maps QML receives.
 */
#include "app/frame/app_store.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace vl::frame;

namespace {

// The signed-out note as a single stored value; an empty write deletes it.
struct FakeNote {
    // stored holds the note's current value; writes records every write in order, including the
    // empty ones that delete.
    std::optional<QString> stored;
    QStringList writes;

    // The lambdas capture this, so the FakeNote must outlive any store built from it; each test
    // declares the note before the store.
    SignedOutNoteAccess access() {
        return {[this] { return stored; },
                [this](const QString& reason) {
                    writes.append(reason);
                    if (reason.isEmpty()) stored.reset();
                    else stored = reason;
                }};
    }
};

// The fields are ticket, full name, kind, slip digest and user name, in that order. kind is none
// so the tests can check the null case.
PendingSignIn samplePending() {
    return {QStringLiteral("t-1"), QStringLiteral("Trần An"), std::nullopt, QStringLiteral("slip"), QStringLiteral("an.tran")};
}

} // namespace

TEST(AppStore, InitialSignedOutComesFromTheNote) {
    struct Case { std::optional<QString> note; std::optional<QString> expected; };
    // The third case is a note holding an empty string, which the store reads as no reason.
    const Case cases[] = {
        {QStringLiteral("LOCKED"), QStringLiteral("LOCKED")},
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
    };
    vl::testing::FakeClock clock;
    for (const auto& c : cases) {
        FakeNote note{c.note, {}};
        AppStore store(clock, note.access());
        EXPECT_EQ(store.signedOut(), c.expected);
        // The constructor may only read, so any recorded write here is a failure.
        EXPECT_TRUE(note.writes.isEmpty()) << "reading must not rewrite the note";
    }
}

TEST(AppStore, SetSignedOutWritesTheNote) {
    vl::testing::FakeClock clock;
    FakeNote note;
    AppStore store(clock, note.access());
    QSignalSpy spy(&store, &AppStore::signedOutChanged);

    store.setSignedOut(QStringLiteral("PASSWORD_RESET"));
    EXPECT_EQ(note.stored, QStringLiteral("PASSWORD_RESET"));
    EXPECT_EQ(store.signedOutName(), QStringLiteral("PASSWORD_RESET"));

    store.setSignedOut(std::nullopt);
    EXPECT_EQ(note.stored, std::nullopt);
    // Two writes: the reason, then an empty string for the deletion.
    EXPECT_EQ(note.writes, (QStringList{QStringLiteral("PASSWORD_RESET"), QString()}));
    EXPECT_EQ(spy.count(), 2);
}

TEST(AppStore, SetEnteredStampsTheClock) {
    // The clock starts at 1'790'000'123'000 ms; advancing it by 5000 gives the 1'790'000'128'000
    // expected below.
    vl::testing::FakeClock clock(1'790'000'123'000);
    FakeNote note;
    AppStore store(clock, note.access());

    store.setEntered(QStringLiteral("subj-1"));
    ASSERT_TRUE(store.entered());
    EXPECT_EQ(store.entered()->subjectId, QStringLiteral("subj-1"));
    EXPECT_EQ(store.entered()->atMs, 1'790'000'123'000);
    EXPECT_EQ(store.enteredValue().toMap().value(QStringLiteral("at")).toLongLong(), 1'790'000'123'000);

    // The same subject read again later is a new stamp.
    clock.advance(5000);
    // The spy is created after the first stamp, so it counts only the re-stamp of the same
    // subject.
    QSignalSpy spy(&store, &AppStore::enteredChanged);
    store.setEntered(QStringLiteral("subj-1"));
    EXPECT_EQ(store.entered()->atMs, 1'790'000'128'000);
    EXPECT_EQ(spy.count(), 1);

    store.setEntered(std::nullopt);
    EXPECT_FALSE(store.entered());
    EXPECT_FALSE(store.enteredValue().isValid());
}

TEST(AppStore, ResetClearsSignInDataAndTheAddressToReopen) {
    // Both reset paths run on the same filled store; only returnTo may differ between them.
    for (const bool forSignIn : {false, true}) {
        vl::testing::FakeClock clock;
        FakeNote note;
        AppStore store(clock, note.access());
        store.setPending(samplePending());
        // No devices, and maxDevices keeps its default of 0.
        store.setDeviceLimit(DeviceLimit{QStringLiteral("d-1"), {}});
        store.setDraftUsername(QStringLiteral("an.tran"));
        store.setSignedOut(QStringLiteral("LOCKED"));
        store.setReturnTo(QStringLiteral("/lop/abc"));
        store.setNotice(SignInNotice::DeviceExpired);
        store.setFlash(Flash{Flash::Kind::Info, QStringLiteral("Lớp đã kết thúc"), std::nullopt, std::nullopt});
        store.setEntered(QStringLiteral("subj-1"));
        store.setSchoolName(QStringLiteral("THPT Chu Văn An"));
        store.setSchoolLogo(QStringLiteral("https://cdn.example/logo.png"));

        if (forSignIn) store.resetForSignIn();
        else store.reset();

        EXPECT_FALSE(store.pending());
        EXPECT_FALSE(store.deviceLimit());
        EXPECT_TRUE(store.draftUsername().isEmpty());
        EXPECT_FALSE(store.signedOut());
        EXPECT_FALSE(store.notice()) << "the expired device choice belonged to the previous sign-in";
        // The note was written by setSignedOut above, so this checks that the reset wrote the
        // empty reason.
        EXPECT_EQ(note.stored, std::nullopt) << "the note is deleted";
        // Sign-out and session loss forget where the previous user was going; sign-in keeps it
        // so the home route can reopen it.
        EXPECT_EQ(store.returnTo().has_value(), forSignIn);
        // Untouched by reset.
        EXPECT_TRUE(store.flash());
        EXPECT_TRUE(store.entered());
        EXPECT_EQ(store.schoolName(), QStringLiteral("THPT Chu Văn An"));
        EXPECT_TRUE(store.schoolLogo());
    }
}

// Each setter is called twice with equal values; the second call must not emit.
TEST(AppStore, SettersNotifyOnlyOnChange) {
    vl::testing::FakeClock clock;
    FakeNote note;
    AppStore store(clock, note.access());
    QSignalSpy pending(&store, &AppStore::pendingChanged);
    QSignalSpy returnTo(&store, &AppStore::returnToChanged);
    QSignalSpy draft(&store, &AppStore::draftUsernameChanged);

    store.setPending(samplePending());
    store.setPending(samplePending());
    store.setReturnTo(QStringLiteral("/lop/abc"));
    store.setReturnTo(QStringLiteral("/lop/abc"));
    store.setDraftUsername(QStringLiteral("an"));
    store.setDraftUsername(QStringLiteral("an"));
    EXPECT_EQ(pending.count(), 1);
    EXPECT_EQ(returnTo.count(), 1);
    EXPECT_EQ(draft.count(), 1);
}

TEST(AppStore, RecordsReachQmlAsMapsOrNull) {
    vl::testing::FakeClock clock;
    FakeNote note;
    AppStore store(clock, note.access());
    EXPECT_FALSE(store.pendingValue().isValid());
    EXPECT_FALSE(store.flashValue().isValid());
    EXPECT_TRUE(store.noticeName().isEmpty());

    store.setPending(samplePending());
    const QVariantMap pending = store.pendingValue().toMap();
    EXPECT_EQ(pending.value(QStringLiteral("fullName")).toString(), QStringLiteral("Trần An"));
    // A none kind reaches QML as an invalid QVariant, which reports isNull.
    EXPECT_TRUE(pending.value(QStringLiteral("kind")).isNull());
    // The slip password (even as a digest) stays out of the screens.
    EXPECT_FALSE(pending.contains(QStringLiteral("slipPassword")));

    store.setFlash(Flash{Flash::Kind::Success, QStringLiteral("Đã lưu"), std::nullopt,
                         FlashReview{QStringLiteral("s"), QStringLiteral("cs"), std::nullopt}});
    const QVariantMap flash = store.flashValue().toMap();
    EXPECT_EQ(flash.value(QStringLiteral("kind")).toString(), QStringLiteral("success"));
    EXPECT_FALSE(flash.contains(QStringLiteral("text")));
    // The review map is present, but without quizTitle, because quizTitle is none.
    EXPECT_FALSE(flash.value(QStringLiteral("review")).toMap().contains(QStringLiteral("quizTitle")));
    store.clearFlash();
    EXPECT_FALSE(store.flash());

    store.setNotice(SignInNotice::DeviceExpired);
    EXPECT_EQ(store.noticeName(), QStringLiteral("deviceExpired"));
}
