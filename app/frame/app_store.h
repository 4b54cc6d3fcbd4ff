#pragma once
// The application store: what the frame remembers for one window while it runs. Memory only,
// except the signed-out reason, which also goes to the signed-out note so the sign-in screen can
// still name it after a restart.
#include "common/clock.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace vl::frame {

// The sign-in step ticket.
struct PendingSignIn {
    QString ticket;
    QString fullName;
    std::optional<QString> kind;  // the account kind, when known
    QString slipPassword;         // a keyed digest of the slip's password (never the password); the new one must differ
    QString username;

    bool operator==(const PendingSignIn&) const = default;
};

// The device-limit data of the last sign-in result.
struct DeviceLimit {
    QString ticket;
    QVariantList devices;
    int maxDevices = 0;  // the account's limit; 0 when the result did not say

    bool operator==(const DeviceLimit&) const = default;
};

enum class SignInNotice { DeviceExpired };  // the 5-minute device-choice ticket ran out

struct FlashReview {
    QString subjectId;
    QString sessionId;
    std::optional<QString> quizTitle;

    bool operator==(const FlashReview&) const = default;
};

// A one-shot banner for My Day.
struct Flash {
    enum class Kind { Info, Success };
    Kind kind = Kind::Info;
    QString title;
    std::optional<QString> text;
    std::optional<FlashReview> review;

    bool operator==(const Flash&) const = default;
};

// The subject whose room entry My Day has just read from the network, and when.
struct EnteredSubject {
    QString subjectId;
    qint64 atMs = 0;

    bool operator==(const EnteredSubject&) const = default;
};

// Access to the signed-out note. `write` with an empty reason deletes the note.
struct SignedOutNoteAccess {
    std::function<std::optional<QString>()> read{};
    std::function<void(const QString& reason)> write{};
};

class AppStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant pending READ pendingValue NOTIFY pendingChanged)
    Q_PROPERTY(QVariant deviceLimit READ deviceLimitValue NOTIFY deviceLimitChanged)
    Q_PROPERTY(QString notice READ noticeName NOTIFY noticeChanged)
    Q_PROPERTY(QString signedOut READ signedOutName NOTIFY signedOutChanged)
    Q_PROPERTY(QVariant flash READ flashValue NOTIFY flashChanged)
    Q_PROPERTY(QVariant returnTo READ returnToValue NOTIFY returnToChanged)
    Q_PROPERTY(QVariant entered READ enteredValue NOTIFY enteredChanged)
    Q_PROPERTY(QString schoolName READ schoolName WRITE setSchoolName NOTIFY schoolNameChanged)
    Q_PROPERTY(QVariant schoolLogo READ schoolLogoValue NOTIFY schoolLogoChanged)
    Q_PROPERTY(QString draftUsername READ draftUsername WRITE setDraftUsername NOTIFY draftUsernameChanged)
public:
    // The initial signed-out reason is read from the note.
    AppStore(const Clock& clock, SignedOutNoteAccess note, QObject* parent = nullptr);

    const std::optional<PendingSignIn>& pending() const { return pending_; }
    void setPending(std::optional<PendingSignIn> value);

    const std::optional<DeviceLimit>& deviceLimit() const { return deviceLimit_; }
    void setDeviceLimit(std::optional<DeviceLimit> value);

    std::optional<SignInNotice> notice() const { return notice_; }
    void setNotice(std::optional<SignInNotice> value);

    const std::optional<QString>& signedOut() const { return signedOut_; }
    // Also writes the signed-out note (none deletes it).
    void setSignedOut(std::optional<QString> reason);

    const std::optional<Flash>& flash() const { return flash_; }
    void setFlash(std::optional<Flash> value);
    Q_INVOKABLE void clearFlash() { setFlash(std::nullopt); }

    const std::optional<QString>& returnTo() const { return returnTo_; }
    void setReturnTo(std::optional<QString> address);

    const std::optional<EnteredSubject>& entered() const { return entered_; }
    // Stamps the clock's current time; none clears.
    void setEntered(const std::optional<QString>& subjectId);

    QString schoolName() const { return schoolName_; }
    void setSchoolName(const QString& name);

    const std::optional<QString>& schoolLogo() const { return schoolLogo_; }
    void setSchoolLogo(std::optional<QString> url);

    QString draftUsername() const { return draftUsername_; }
    void setDraftUsername(const QString& name);

    // Sign-out and session loss: clears the sign-in data (ticket, device limit, typed user name,
    // sign-in notice), the signed-out reason and the address to reopen, and deletes the signed-out
    // note. The next account must not land on the previous user's route.
    void reset();
    // Sign-in completed: as reset(), but the address to reopen is kept, so the home route can
    // take the user where they were going.
    void resetForSignIn();

    // QML views of the records: null when absent.
    QVariant pendingValue() const;
    QVariant deviceLimitValue() const;
    QString noticeName() const;  // "deviceExpired" or empty
    QString signedOutName() const { return signedOut_.value_or(QString()); }
    QVariant flashValue() const;
    QVariant returnToValue() const;
    QVariant enteredValue() const;
    QVariant schoolLogoValue() const;

signals:
    void pendingChanged();
    void deviceLimitChanged();
    void noticeChanged();
    void signedOutChanged();
    void flashChanged();
    void returnToChanged();
    void enteredChanged();
    void schoolNameChanged();
    void schoolLogoChanged();
    void draftUsernameChanged();

private:
    void clearSignIn();

    const Clock& clock_;
    SignedOutNoteAccess note_;
    std::optional<PendingSignIn> pending_;
    std::optional<DeviceLimit> deviceLimit_;
    std::optional<SignInNotice> notice_;
    std::optional<QString> signedOut_;
    std::optional<Flash> flash_;
    std::optional<QString> returnTo_;
    std::optional<EnteredSubject> entered_;
    QString schoolName_;
    std::optional<QString> schoolLogo_;
    QString draftUsername_;
};

} // namespace vl::frame
