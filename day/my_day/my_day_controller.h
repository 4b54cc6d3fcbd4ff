#pragma once
// My Day, the signed-in teacher's home screen: today's class cards, the upcoming block, the
// handed-over flash banner and the top bar. The schedule is read cache-and-network and read
// again every 10 s while a room is open (or a lock or removal may change soon), else every 60 s,
// never while the window is hidden; "now" moves on every whole minute of the clock so cards open
// by themselves.
//
// Its inputs (the viewer, the schedule and its reads, the card reads, an enter in flight, the
// minute, the coming days) only mark the screen out of date: it is rebuilt once, on the next turn
// of the event loop, however many of them changed in this one. The schedule is parsed only when
// its answer changed. The properties notify in three groups (heading, body, top bar), each only
// when one of its values changed.
#include <QtQml/qqmlregistration.h>
#include "day/lesson.h"
#include "day/my_day/flash_banner.h"
#include "day/my_day/my_day_setup.h"
#include "day/my_day/upcoming_block.h"
#include "day/my_day_heading.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace vl {
class Timer;
}
namespace vl::api::cache {
class WatchedQuery;
}

namespace vl::day {

class CardReads;
class EnterLesson;
class MyDayCardsModel;
class PollSchedule;

class MyDayController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyDayController)
    QML_UNCREATABLE("Made by the window for its screen.")
    // Heading: "Chào Mai!" and "Hôm nay thứ Hai, 28/9 — bạn có 3 buổi học."
    Q_PROPERTY(QString greeting READ greeting NOTIFY headingChanged)
    Q_PROPERTY(QString sentence READ sentence NOTIFY headingChanged)
    // "loading", "error", "parent", "notEnrolled", "empty" or "lessons".
    Q_PROPERTY(QString body READ bodyName NOTIFY bodyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bodyChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY bodyChanged)
    // Under "Hôm nay không có buổi học": the next lesson, or that none is coming.
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY bodyChanged)
    Q_PROPERTY(QObject* cards READ cardsObject CONSTANT)
    Q_PROPERTY(vl::day::UpcomingBlock* upcoming READ upcomingObject CONSTANT)
    Q_PROPERTY(vl::day::FlashBanner* flash READ flashObject CONSTANT)
    Q_PROPERTY(bool flashShown READ flashShown NOTIFY bodyChanged)
    // Top bar.
    Q_PROPERTY(QString schoolName READ schoolName NOTIFY topBarChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY topBarChanged)
    Q_PROPERTY(QString userInitials READ userInitials NOTIFY topBarChanged)
    Q_PROPERTY(bool quizEntryShown READ quizEntryShown NOTIFY topBarChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY topBarChanged)
    // Fixed words of the screen, by name (nav, myQuizzes, newTag, logout, loggingOut, retry, …).
    Q_PROPERTY(QVariantMap labels READ labels CONSTANT)
public:
    explicit MyDayController(MyDaySetup setup, QObject* parent = nullptr);
    ~MyDayController() override;

    QString greeting() const;
    QString sentence() const;
    QString bodyName() const;
    QString errorText() const;
    bool retrying() const { return retrying_; }
    QString emptyLine() const;
    QObject* cardsObject() const;
    UpcomingBlock* upcomingObject() const;
    FlashBanner* flashObject() const;
    bool flashShown() const;
    QString schoolName() const;
    QString userName() const;
    QString userInitials() const;
    bool quizEntryShown() const;
    bool signingOut() const { return signingOut_; }
    QVariantMap labels() const;

    MyDayCardsModel& cards() const { return *cards_; }
    UpcomingBlock& upcoming() const { return *upcoming_; }
    FlashBanner& flash() const { return *flash_; }
    // Today's lessons in card order, as last drawn.
    const QList<Lesson>& orderedLessons() const { return ordered_; }

    // What the controller has done so far (for tests and benchmarks): parses of the schedule's
    // answer and rebuilds of the cards.
    struct Work {
        int parses = 0;
        int rebuilds = 0;
    };
    const Work& work() const { return work_; }

    // "Thử lại" on the error pattern.
    Q_INVOKABLE void retry();
    // The card's main action: enter its class (false while another enter is in flight or when
    // the card cannot be entered now).
    Q_INVOKABLE bool enter(const QString& cardKey);
    // "Xem lại buổi học" on an ended card.
    Q_INVOKABLE void openReview(const QString& cardKey);
    // "Soạn trước giờ" on a card of today or of the upcoming block.
    Q_INVOKABLE void openPrep(const QString& subjectId, const QString& date);
    Q_INVOKABLE void openQuizzes();
    Q_INVOKABLE void signOut();

public slots:
    // Minimised or hidden: no polling. Shown again after that: one read at once.
    void setWindowVisible(bool visible);

signals:
    void headingChanged();  // greeting, sentence
    void bodyChanged();     // body, errorText, retrying, emptyLine, flashShown
    void topBarChanged();   // schoolName, userName, userInitials, quizEntryShown, signingOut

private:
    QJsonObject viewer() const;
    bool teacherAccount() const;
    MyDayBody body() const;
    QString today() const;
    const Lesson* lessonOf(const QString& cardKey) const;
    void navigate(const QString& address, const QVariantMap& state = {});
    // What an input changed; the next turn does the work of the widest mark.
    enum class Stale { Properties, Cards, Schedule };
    void invalidate(Stale what);
    void update();
    void parseSchedule();
    void readFinished();
    void tick();
    void rebuildRows();
    QJsonObject rowOf(qsizetype index, std::optional<qsizetype> nextPrep) const;
    // The properties' values, by notify group.
    struct Shown {
        QStringList heading;
        QVariantList body;
        QVariantList topBar;
    };
    Shown shown() const;
    void notify();

    MyDaySetup setup_;
    const TextTable& texts_;
    const Clock& clock_;
    api::cache::WatchedQuery* me_ = nullptr;
    api::cache::WatchedQuery* myDay_ = nullptr;
    std::unique_ptr<PollSchedule> schedule_;
    std::unique_ptr<Timer> tick_;
    MyDayCardsModel* cards_ = nullptr;
    EnterLesson* enter_ = nullptr;
    FlashBanner* flash_ = nullptr;
    UpcomingBlock* upcoming_ = nullptr;
    CardReads* reads_ = nullptr;
    qint64 nowMs_ = 0;
    std::optional<MyDay> day_;
    QList<Lesson> ordered_;
    QStringList keys_;  // row keys of ordered_
    bool firstLoad_ = true;
    bool retrying_ = false;
    bool signingOut_ = false;
    bool updateQueued_ = false;
    bool scheduleStale_ = true;  // the schedule's answer changed since it was parsed
    bool cardsStale_ = true;
    Shown shown_;
    Work work_;
};

} // namespace vl::day
