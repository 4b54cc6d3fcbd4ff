// Join links, room tokens, one machine per account in a room, the lobby and admission, through the
// client's own documents against the demo school at a fixed instant.
#include "devserver/domain/day_api_fixture.h"
#include "devserver/domain/join_link_issue.h"
#include "devserver/domain/room_entry_resolvers.h"
#include "devserver/domain/secret_tokens.h"

namespace vl::dev::apitest {
namespace {

// Seeded links (demo.json).
const QString kOpenLink = QStringLiteral("tDemo-huong-3a-tieng-viet-dang-hoc-000000000");
const QString kPrepLink = QStringLiteral("tDemo-huong-4a-tieng-viet-sap-hoc-0000000000");
const QString kAssistantLink = QStringLiteral("aDemo-maianh-3a-tieng-viet-tro-giang-00000000");
const QString kLaterLink = QStringLiteral("tDemo-huong-3a-tieng-viet-hai-ngay-nua-00000");
const QString kYesterdayLink = QStringLiteral("tDemo-huong-3a-tieng-viet-hom-qua-0000000000");
const QString kCancelledLink = QStringLiteral("tDemo-huong-3b-tieng-viet-da-huy-00000000000");
const QString kLockedLink = QStringLiteral("tDemo-quang-4a-am-nhac-tai-khoan-khoa-000000");

// Registers these resolvers on the fixture's engine and records targeted notices: toSignIns gets
// those addressed to a sign-in key, toAccounts those addressed to an account.
class RoomEntryApiTest : public DayApiTest {
protected:
    RoomEntryApiTest() : media(SystemRandom::instance()) {
        // A known signing key lets the tests verify the tokens they receive with this same
        // MediaTokens.
        media.setKey("a key only this test knows, 32+");
        media.setUrl(QStringLiteral("ws://127.0.0.1:7880"));
        // The limiter here allows three failures per minute, so three bad guesses are enough to
        // block a machine.
        registerRoomEntryResolvers(engine.registry(), signIn, store, clock, notices, media, JoinLinkPolicy{3, 60'000});
        notices.setTargetSinks(
            [this](const QString& key, const QJsonObject& notice) { toSignIns.emplace_back(key, notice); },
            [this](const QString& account, const QJsonObject& notice) { toAccounts.emplace_back(account, notice); });
    }

    // Every redemption claims a Windows machine with a fixed label; the device key comes from the
    // current credentials.
    QJsonObject redeem(const QString& token) {
        return run("ClassroomRedeemJoinLink",
                   {{"token", token}, {"device", QJsonObject{{"platform", "WINDOWS"}, {"label", "Laptop phòng 2"}}}});
    }
    // Sends the next requests from another machine of the same account (signed in with the password).
    void secondMachineOf(const QString& username, const QString& password) {
        // The key is built from the username with dots replaced, so each account's second machine
        // has a stable key of its own.
        const QString key = QStringLiteral("second-machine-of-%1-aaaaaaaaaaaa").arg(QString(username).replace(u'.', u'-'));
        LoginInput input{username, password, QStringLiteral("demo"), ClientKind::Web, Surface::Classroom,
                         DeviceInput{DevicePlatform::Windows, QStringLiteral("PC phòng giáo viên")}};
        const LoginAnswer answer = signIn.login(input, key);
        ASSERT_EQ(std::get<LoginResult>(answer).status, LoginStatus::Ok);
        // Only the token and device key change; the host is kept.
        credentials = {std::get<LoginResult>(answer).sessionToken, key, credentials.host};
    }
    QJsonObject join(const QString& subjectId, bool switchDevice = false) {
        return field("ClassroomJoinSession", "joinClassSession", {{"subjectId", subjectId}, {"switchDevice", switchDevice}});
    }
    // The id of the subject's session as roomEntry reports it, empty when there is none.
    QString openSessionOf(const QString& subjectId) {
        return field("ClassroomRoomEntry", "roomEntry", {{"subjectId", subjectId}}).value("session").toObject().value("id").toString();
    }
    // Counts the fixture's published notices by their type field.
    int countOf(const QString& type) const {
        int n = 0;
        for (const auto& [session, notice] : published) n += notice.value("type").toString() == type;
        return n;
    }

    MediaTokens media;
    std::vector<std::pair<QString, QJsonObject>> toSignIns;
    std::vector<std::pair<QString, QJsonObject>> toAccounts;
};

TEST_F(RoomEntryApiTest, SeededLinksRedeemOrRefuseWithTheirReason) {
    struct Case {
        QString token;
        QString code;
        QString reason;
        QString destination;
        bool target;
    };
    // Known but unusable links still carry a target in the error extensions; unknown and malformed
    // tokens carry none, and accepted links have empty code and reason.
    const Case cases[] = {
        {kOpenLink, "", "", "CLASS", true},
        {kPrepLink, "", "", "PREP", true},
        {kAssistantLink, "", "", "CLASS", true},
        {kLaterLink, "FORBIDDEN", "LINK_NOT_YET_VALID", "", true},
        {kYesterdayLink, "FORBIDDEN", "LINK_EXPIRED", "", true},
        {kCancelledLink, "FORBIDDEN", "LINK_REVOKED", "", true},
        {kLockedLink, "FORBIDDEN", "ACCOUNT_LOCKED", "", true},
        {QStringLiteral("tUnknownLinkOfNobody-000000000000"), "NOT_FOUND", "LINK_INVALID", "", false},
        {QStringLiteral("t/../short"), "NOT_FOUND", "LINK_INVALID", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        // The clock is reset in each case so every link is judged at the same instant.
        clock.setWallMs(at(kStart));
        // A device key per token keeps failures from piling up in the limiter across cases and
        // makes each redemption the first on its machine, so reused is false.
        credentials.deviceKey = QStringLiteral("fresh-machine-%1-aaaaaaaaaaaa").arg(qHash(c.token));
        const QJsonObject body = redeem(c.token);
        EXPECT_EQ(refusal(body), std::make_pair(c.code, c.reason));
        const QJsonObject extensions = body["errors"][0]["extensions"].toObject();
        if (c.code.isEmpty()) {
            const QJsonObject answer = body["data"]["redeemJoinLink"].toObject();
            EXPECT_EQ(answer["destination"].toString(), c.destination);
            EXPECT_FALSE(answer["sessionToken"].toString().isEmpty());
            EXPECT_FALSE(answer["reused"].toBool());
            EXPECT_EQ(answer["target"]["validUntil"].toString().isEmpty(), false);
        } else {
            EXPECT_EQ(extensions.contains("target"), c.target);
            if (c.target) EXPECT_FALSE(extensions["target"]["subjectName"].toString().isEmpty());
        }
    }
}

// validFrom lies kJoinLinkValidBeforeOpenMs before the target's opensAt and still after now, which
// is why the link is refused.
TEST_F(RoomEntryApiTest, NotYetValidCarriesTheStartOfItsWindow) {
    const QJsonObject extensions = redeem(kLaterLink).value("errors")[0]["extensions"].toObject();
    const std::optional<qint64> from = instant(extensions["validFrom"]);
    ASSERT_TRUE(from);
    EXPECT_EQ(*from, *instant(extensions["target"]["opensAt"]) - kJoinLinkValidBeforeOpenMs);
    EXPECT_GT(*from, clock.wallMs());
}

TEST_F(RoomEntryApiTest, RedemptionSignsInForThatClassOnly) {
    // The machine first holds another account's sign-in; the redemption replaces it and reports
    // that account's full name.
    signInMinh();  // this machine was Minh's
    const QJsonObject answer = redeem(kOpenLink).value("data")["redeemJoinLink"].toObject();
    EXPECT_EQ(answer["replacedFullName"].toString(), QStringLiteral("Trần Văn Minh"));
    EXPECT_EQ(answer["viewer"]["fullName"].toString(), QStringLiteral("Nguyễn Thị Thanh Hương"));
    EXPECT_EQ(answer["target"]["role"].toString(), "TEACHER");
    // From here requests use the link's scoped sign-in.
    credentials.token = answer["sessionToken"].toString();

    EXPECT_EQ(join("mon-3a-tv")["outcome"].toString(), "TOKEN");
    // The scoped sign-in refuses a class other than the link's own.
    const QJsonObject other = run("ClassroomJoinSession", {{"subjectId", "mon-4a-tv"}, {"switchDevice", false}});
    EXPECT_EQ(refusal(other).second, "SCOPE_SESSION_MISMATCH");
    // Minh's old session on this machine is over.
    EXPECT_EQ(redeem(kOpenLink).value("data")["redeemJoinLink"]["reused"].toBool(), true);
}

// Three unknown tokens reach the limit of three. The fourth request is blocked even with a good
// link and waits the full 60-second window, and joinLinkStatus is blocked too because both
// resolvers share the limiter; after a minute the link redeems.
TEST_F(RoomEntryApiTest, TooManyBadLinksFromOneMachineWaitAMinute) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(refusal(redeem(QStringLiteral("tGuess-%1-000000000000000").arg(i))).second, "LINK_INVALID");
    const QJsonObject blocked = redeem(kOpenLink);
    EXPECT_EQ(refusal(blocked), std::make_pair(QStringLiteral("RATE_LIMITED"), QStringLiteral("RATE_LIMITED")));
    EXPECT_EQ(blocked["errors"][0]["extensions"]["retryAfterSeconds"].toInt(), 60);
    EXPECT_EQ(run("ClassroomJoinLinkStatus", {{"token", kOpenLink}}).value("errors")[0]["extensions"]["code"].toString(), "RATE_LIMITED");
    clock.advance(60'000);
    // An empty code means the redemption went through.
    EXPECT_TRUE(refusal(redeem(kOpenLink)).first.isEmpty());
}

// Known links report their state even when refused; an unknown token reports INVALID with a null
// target.
TEST_F(RoomEntryApiTest, StatusTellsWhatALinkLeadsTo) {
    const QJsonObject open = field("ClassroomJoinLinkStatus", "joinLinkStatus", {{"token", kOpenLink}});
    EXPECT_EQ(open["state"].toString(), "OK");
    EXPECT_EQ(open["destination"].toString(), "CLASS");
    EXPECT_EQ(open["account"]["id"].toString(), "gv-huong");
    EXPECT_EQ(field("ClassroomJoinLinkStatus", "joinLinkStatus", {{"token", kCancelledLink}})["state"].toString(), "CANCELLED");
    EXPECT_EQ(field("ClassroomJoinLinkStatus", "joinLinkStatus", {{"token", kLockedLink}})["state"].toString(), "LOCKED");
    const QJsonObject unknown = field("ClassroomJoinLinkStatus", "joinLinkStatus", {{"token", "tNobodysLink-00000000000"}});
    EXPECT_EQ(unknown["state"].toString(), "INVALID");
    EXPECT_TRUE(unknown["target"].isNull());
}

TEST_F(RoomEntryApiTest, JoinGivesASignedTokenOncePerMachine) {
    signInHuong();
    const QJsonObject first = join("mon-3a-tv");
    ASSERT_EQ(first["outcome"].toString(), "TOKEN");
    const QString sessionId = first["session"]["id"].toString();
    EXPECT_TRUE(first["session"]["teacherPresent"].toBool());
    // The grant verifies against the room named by the session id, with the account id as identity
    // and its full name.
    const std::optional<MediaGrant> grant = media.verify(first["token"]["token"].toString(), clock.wallMs(), sessionId).grant;
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->identity, "gv-huong");
    EXPECT_EQ(grant->room, sessionId);
    EXPECT_EQ(grant->name, QStringLiteral("Nguyễn Thị Thanh Hương"));
    EXPECT_EQ(first["token"]["livekitUrl"].toString(), "ws://127.0.0.1:7880");
    QString forged = first["token"]["token"].toString();
    // Changing one character of the token breaks its signature.
    forged[2] = forged[2] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(media.verify(forged, clock.wallMs()).ok());

    // Two quick presses on one machine: one join, no push-out.
    EXPECT_EQ(join("mon-3a-tv")["outcome"].toString(), "TOKEN");
    // The second press on the same machine left membership unchanged: one session.changed in all
    // and no superseded notice.
    EXPECT_EQ(countOf("session.changed"), 1);
    EXPECT_TRUE(toSignIns.empty());
}

TEST_F(RoomEntryApiTest, ASecondMachineAsksThenTakesThePlace) {
    signInHuong();
    // Computed as the resolver's signInKeyOf does, from the digest of the first sign-in's token.
    const QString firstKey = QString::fromLatin1(secretDigest(credentials.token).toHex());
    ASSERT_EQ(join("mon-3a-tv")["outcome"].toString(), "TOKEN");
    // Later requests come from the second machine of the same account.
    secondMachineOf("huong.nguyen", "Bangxanh2025");

    // Without switchDevice the second machine only learns the label stored for the machine inside;
    // it gets no token, and no notice is sent.
    const QJsonObject asked = join("mon-3a-tv");
    EXPECT_EQ(asked["outcome"].toString(), "OTHER_DEVICE_IN_ROOM");
    EXPECT_EQ(asked["otherDeviceLabel"].toString(), "MacBook");
    EXPECT_TRUE(asked["token"].isNull());
    EXPECT_TRUE(toSignIns.empty());

    // With switchDevice the first sign-in receives one device.superseded notice carrying the new
    // machine's label and the session id.
    const QJsonObject switched = join("mon-3a-tv", true);
    EXPECT_EQ(switched["outcome"].toString(), "TOKEN");
    ASSERT_EQ(toSignIns.size(), 1u);
    EXPECT_EQ(toSignIns[0].first, firstKey);
    EXPECT_EQ(toSignIns[0].second["type"].toString(), "device.superseded");
    EXPECT_EQ(toSignIns[0].second["device_label"].toString(), QStringLiteral("PC phòng giáo viên"));
    EXPECT_EQ(toSignIns[0].second["session_id"].toString(), switched["session"]["id"].toString());
}

// Outcomes when the room is not open yet, has ended, the account has no role in the subject, or
// nobody is signed in.
TEST_F(RoomEntryApiTest, ClosedRoomsAndOutsiders) {
    signInHuong();
    const QJsonObject notYet = join("mon-4a-tv");  // opens in 25 minutes
    EXPECT_EQ(notYet["outcome"].toString(), "NOT_OPEN");
    EXPECT_GT(*instant(notYet["opensAt"]), clock.wallMs());
    EXPECT_EQ(join("mon-3b-tv")["outcome"].toString(), "ENDED");  // over two hours ago
    EXPECT_EQ(refusal(run("ClassroomJoinSession", {{"subjectId", "mon-3a-ta"}, {"switchDevice", false}})),
              std::make_pair(QStringLiteral("FORBIDDEN"), QStringLiteral("ROOM_FORBIDDEN")));
    signOut();
    EXPECT_EQ(refusal(run("ClassroomJoinSession", {{"subjectId", "mon-3a-tv"}})).first, "UNAUTHENTICATED");
}

TEST_F(RoomEntryApiTest, StudentsWaitUntilStaffLetThemIn) {
    signInHuong();
    const QString sessionId = openSessionOf("mon-3a-tv");
    signInHuyen();
    EXPECT_EQ(join("mon-3a-tv")["outcome"].toString(), "NEEDS_LOBBY");
    // The second join finds the waiting entry, so only one lobby.changed is sent.
    EXPECT_EQ(join("mon-3a-tv")["outcome"].toString(), "NEEDS_LOBBY");  // knocking again adds no entry
    EXPECT_EQ(countOf("lobby.changed"), 1);
    // A student may not read the lobby: the student role is refused with a plain FORBIDDEN.
    EXPECT_EQ(refusal(run("ClassroomLobby", {{"sessionId", sessionId}})).first, "FORBIDDEN");

    signInMinh();  // teaches 3A, not this subject
    // An account with no role in this lesson gets ROOM_FORBIDDEN for both reading and admitting.
    EXPECT_EQ(refusal(run("ClassroomLobby", {{"sessionId", sessionId}})).second, "ROOM_FORBIDDEN");
    EXPECT_EQ(refusal(run("ClassroomAdmit", {{"sessionId", sessionId}, {"entryIds", QJsonArray{"lb-1"}}})).second,
              "ROOM_FORBIDDEN");

    signInMaiAnh();  // the assistant may admit
    const QJsonArray lobby = run("ClassroomLobby", {{"sessionId", sessionId}}).value("data")["lobby"].toArray();
    ASSERT_EQ(lobby.size(), 1);
    EXPECT_EQ(lobby[0]["account"]["id"].toString(), "hs-3a-02");
    EXPECT_EQ(lobby[0]["status"].toString(), "WAITING");
    EXPECT_EQ(lobby[0]["reason"].toString(), "FIRST");
    const QString entryId = lobby[0]["id"].toString();
    // "lb-404" is not a waiting entry of the session, so it is skipped and only the real entry is
    // admitted.
    const QJsonObject admitted =
        field("ClassroomAdmit", "admitFromLobby", {{"sessionId", sessionId}, {"entryIds", QJsonArray{entryId, "lb-404"}}});
    EXPECT_EQ(admitted["admittedEntryIds"].toArray(), QJsonArray{entryId});
    EXPECT_EQ(admitted["waiting"].toInt(), 0);
    EXPECT_TRUE(run("ClassroomLobby", {{"sessionId", sessionId}}).value("data")["lobby"].toArray().isEmpty());
    // Admission adds one more lobby.changed, and one admitted notice goes to the student's
    // account.
    EXPECT_EQ(countOf("lobby.changed"), 2);
    ASSERT_EQ(toAccounts.size(), 1u);
    EXPECT_EQ(toAccounts[0].first, "hs-3a-02");
    EXPECT_EQ(toAccounts[0].second["type"].toString(), "admitted");

    signInHuyen();
    // This join uses the admission: the student gets a token and is counted in the room.
    const QJsonObject in = join("mon-3a-tv");
    EXPECT_EQ(in["outcome"].toString(), "TOKEN");
    EXPECT_EQ(in["session"]["inRoomStudents"].toInt(), 1);
}

TEST_F(RoomEntryApiTest, NetworkProbeIsASignedTestRoom) {
    signInHuong();
    const QJsonObject probe = field("ClassroomNetworkProbe", "networkProbe");
    const std::optional<MediaGrant> grant = media.verify(probe["token"].toString(), clock.wallMs()).grant;
    ASSERT_TRUE(grant);
    // The probe room is "probe_" followed by the account id.
    EXPECT_EQ(grant->room, "probe_gv-huong");
    EXPECT_EQ(grant->identity, "gv-huong");
    EXPECT_LE(grant->expiresAtMs, clock.wallMs() + MediaTokens::kProbeTokenMs);
}

TEST_F(RoomEntryApiTest, IssuedLinksCarryTheRoleLetterAndWindow) {
    signInHuong();
    const QString sessionId = openSessionOf("mon-3a-tv");
    // Issuing for the assistant gives a 44-character token starting with 'a'; issuing for another
    // account gives the string alternative instead of a link.
    const auto issued = issueJoinLink(store, SystemRandom::instance(), {"tg-maianh", sessionId, std::nullopt, std::nullopt, {}, false});
    ASSERT_TRUE(std::holds_alternative<IssuedJoinLink>(issued));
    const IssuedJoinLink& link = std::get<IssuedJoinLink>(issued);
    EXPECT_TRUE(link.token.startsWith(u'a'));
    EXPECT_EQ(link.token.size(), 44);
    EXPECT_TRUE(std::holds_alternative<QString>(issueJoinLink(store, SystemRandom::instance(), {"gv-nga", sessionId, std::nullopt, std::nullopt, {}, false})));
}

} // namespace
} // namespace vl::dev::apitest
