/*
 * Drives the My Day screen. It watches the viewer (ClassroomMe) and the day (ClassroomMyDay)
 * answers and owns the cards model, lesson entry, card reads, upcoming block and flash banner.
 * Every change calls invalidate(), which queues at most one update per event-loop turn; update()
 * re-parses the day answer when it changed, rebuilds the card rows when needed, then notify()
 * emits only the heading, body or top-bar signals whose snapshot differs. A PollSchedule refetches
 * the day at an interval taken from the parsed lessons, and a tick on each whole minute refreshes
 * the cards. Actions find their lesson by card key in the ordered list and leave through the
 * navigate and signOut hooks.
 */
#include "day/my_day/my_day_controller.h"

#include "app/api/api_error.h"
#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/row_diff.h"
#include "app/api/cache/watched_query.h"
#include "common/clock.h"
#include "common/timer.h"
#include "day/card_order.h"
#include "day/day_words.h"
#include "day/lesson_json.h"
#include "day/lesson_state.h"
#include "day/minute_tick.h"
#include "day/my_day/card_reads.h"
#include "day/my_day/card_row.h"
#include "day/my_day/enter_lesson.h"
#include "day/my_day/flash_banner.h"
#include "day/my_day/my_day_cards_model.h"
#include "day/my_day/poll_schedule.h"
#include "day/my_day/route_segment.h"
#include "day/my_day/top_bar.h"
#include "day/my_day_heading.h"
#include "day/my_day_texts.h"
#include "day/next_lesson.h"
#include "day/poll_interval.h"
#include "day/prep_foot.h"
#include "day/quiz_entry.h"
#include "text/tables.h"
#include "text/text_table.h"

#include <stdexcept>
#include <string>

namespace vl::day {

using api::cache::FetchPolicy;
using api::cache::WatchedQuery;

namespace {

// Finds the listed lesson with the same subject and date that starts at `time`, the owner of a
// shared preparation; the first match is returned, nullptr when none is listed.
const Lesson* ownerLesson(const Lesson& lesson, const QString& time, const QList<Lesson>& listed) {
    for (const Lesson& other : listed)
        if (other.subjectId == lesson.subjectId && other.date == lesson.date && other.startTime == time) return &other;
    return nullptr;
}

} // namespace

namespace {

// The setup with every service present; a missing one is a programming error.
MyDaySetup checked(MyDaySetup setup) {
    // Picks the first missing service in the order api, store, timers, clock, texts; with both api
    // and clock absent, the message names "api".
    const char* missing = !setup.api      ? "api"
                          : !setup.store  ? "store"
                          : !setup.timers ? "timers"
                          : !setup.clock  ? "clock"
                          : !setup.texts  ? "texts"
                                          : nullptr;
    if (missing) throw std::invalid_argument(std::string("MyDayController: no ") + missing + " in its setup");
    return setup;
}

} // namespace

MyDayController::MyDayController(MyDaySetup setup, QObject* parent)
    : QObject(parent), setup_(checked(std::move(setup))), texts_(*setup_.texts), clock_(*setup_.clock) {
    TimerFactory& timers = *setup_.timers;
    nowMs_ = clock_.wallMs();
    // Shared by every source whose change can alter a card: the entry state, the card reads, the
    // viewer and the minute tick.
    const auto cardsStale = [this] { invalidate(Stale::Cards); };

    cards_ = new MyDayCardsModel(this);
    enter_ = new EnterLesson(*setup_.api, *setup_.store, setup_.windowStorage,
                             [this](const QString& address) { navigate(address); }, this);
    connect(enter_, &EnterLesson::changed, this, cardsStale);
    reads_ = new CardReads(*setup_.api, timers, this);
    connect(reads_, &CardReads::changed, this, cardsStale);
    upcoming_ = new UpcomingBlock(*setup_.api, setup_.localStorage, this);
    connect(upcoming_, &UpcomingBlock::changed, this, [this] { invalidate(Stale::Properties); });

    // The flash is read once and taken from the store at once: it lasts while this screen does.
    std::optional<frame::Flash> flash = setup_.store->flash();
    // Taking the flash out of the store makes it one-shot: a later My Day screen finds no flash.
    setup_.store->setFlash(std::nullopt);
    flash_ = new FlashBanner(std::move(flash), *setup_.api, timers, texts_,
                             [this](const QString& address) {
                                 navigate(address, {{QStringLiteral("fromMyDay"), true}});
                             },
                             this);
    connect(flash_, &FlashBanner::changed, this, [this] { invalidate(Stale::Properties); });

    // CacheFirst: a cached viewer answer is used as is.
    me_ = setup_.api->watch(QStringLiteral("ClassroomMe"), {}, FetchPolicy::CacheFirst, this);
    connect(me_, &WatchedQuery::changed, this, cardsStale);

    // Each poll refetches the watched day answer; the schedule decides when.
    schedule_ = std::make_unique<PollSchedule>(timers, [this] { myDay_->refetch(); });
    myDay_ = setup_.api->watch(QStringLiteral("ClassroomMyDay"), {}, FetchPolicy::CacheAndNetwork, this);
    connect(myDay_, &WatchedQuery::changed, this, [this] {
        // Only marks the answer for parsing; the parse itself waits for the queued update, so
        // several changes in one turn parse once.
        scheduleStale_ = true;
        invalidate(Stale::Schedule);
    });
    connect(myDay_, &WatchedQuery::loadingChanged, this, [this] {
        // Runs when loading ends, whether the read succeeded or failed.
        if (!myDay_->loading()) readFinished();
    });

    tick_ = timers.create([this] { tick(); });
    // The first tick lands on the next whole minute of the wall clock.
    tick_->start(msToNextMinute(nowMs_));
    // A day answer already complete at construction, with no read in flight, ends the first load
    // at once so the schedule gets its cadence.
    if (myDay_->loading()) schedule_->started();
    else readFinished();
    // The first state is there before the screen is shown.
    update();
}

MyDayController::~MyDayController() = default;

// --- Reading -----------------------------------------------------------------------------------

void MyDayController::readFinished() {
    // Both skeleton triggers end with any finished read.
    firstLoad_ = false;
    retrying_ = false;
    invalidate(Stale::Properties);
    // The cadence follows the last answer's states; a failed read keeps the last known cadence.
    parseSchedule();
    schedule_->finished(pollIntervalMs(day_));
}

void MyDayController::retry() {
    // A retry while a read is in flight is ignored, so "Thử lại" never stacks reads.
    if (schedule_->reading()) return;
    retrying_ = true;
    schedule_->readNow();
    invalidate(Stale::Properties);
}

void MyDayController::setWindowVisible(bool visible) {
    // When the window becomes visible again, the clock and cards are refreshed at once instead of
    // waiting for the next minute.
    if (visible && !schedule_->visible()) tick();
    schedule_->setVisible(visible);
    reads_->setVisible(visible);
}

void MyDayController::tick() {
    nowMs_ = clock_.wallMs();
    // Armed afresh each time from the clock, so the ticks stay on its whole minutes (a timer that
    // fires a little early only adds a tick at the minute itself).
    tick_->start(msToNextMinute(nowMs_));
    invalidate(Stale::Cards);
}

// --- Cards ---------------------------------------------------------------------------------------

void MyDayController::invalidate(Stale what) {
    // A Properties change only needs notify(); every other kind also forces the rows to be
    // rebuilt.
    if (what != Stale::Properties) cardsStale_ = true;
    // Coalescing: many invalidations in one turn queue a single update.
    if (updateQueued_) return;
    updateQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            // update() may run directly (as in the constructor) after a queue was requested; it
            // clears the flag, and the queued call then does nothing.
            if (updateQueued_) update();  // else an update already ran in this turn
        },
        Qt::QueuedConnection);
}

void MyDayController::update() {
    // Cleared first, so an invalidation raised during this update queues a fresh one instead of
    // being lost.
    updateQueued_ = false;
    parseSchedule();
    // Whatever the cards' reads report while they are followed waits for the next turn.
    if (std::exchange(cardsStale_, false)) rebuildRows();
    notify();
}

void MyDayController::parseSchedule() {
    // The counters in work_ count real parses and rebuilds, so skipped ones do not show up there.
    if (!std::exchange(scheduleStale_, false)) return;
    ++work_.parses;
    day_.reset();
    // An incomplete or missing answer leaves day_ empty, which gives an empty card list.
    if (myDay_ && myDay_->complete()) day_ = parseMyDayAnswer(myDay_->data());
    // A new parse always forces the rows to be rebuilt.
    cardsStale_ = true;
}

void MyDayController::rebuildRows() {
    ++work_.rebuilds;
    // Card order depends on nowMs_, so every minute tick can reorder the cards.
    ordered_ = day_ ? orderedCards(day_->lessons, nowMs_) : QList<Lesson>();
    QStringList keys;
    for (const Lesson& lesson : std::as_const(ordered_)) keys << cardKey(lesson);
    // uniqueKeys makes the model's keys distinct; the entering and failure marks compare the plain
    // cardKey instead.
    keys_ = api::cache::uniqueKeys(keys);

    // The card reads follow the same ordered lessons the rows are built from.
    reads_->follow(ordered_);

    const std::optional<qsizetype> nextPrep = nextPreparableIndex(ordered_);
    QList<QJsonObject> rows;
    rows.reserve(ordered_.size());
    for (qsizetype i = 0; i < ordered_.size(); ++i) rows << rowOf(i, nextPrep);
    cards_->setCards(rows);

    // The upcoming block is followed only for a teacher whose day is enrolled; otherwise it gets
    // an empty date.
    upcoming_->follow(day_ ? day_->date : QString(), teacherAccount() && day_ && day_->enrolled);
}

MyDayController::Shown MyDayController::shown() const {
    Shown now;
    now.heading = {greeting(), sentence()};
    now.body = {bodyName(), errorText(), retrying(), emptyLine(), flashShown()};
    now.topBar = {schoolName(), userName(), userInitials(), quizEntryShown(), signingOut()};
    return now;
}

void MyDayController::notify() {
    Shown now = shown();
    // Each group is compared separately so the screen reloads only the bindings whose values
    // changed.
    const bool heading = now.heading != shown_.heading;
    const bool body = now.body != shown_.body;
    const bool topBar = now.topBar != shown_.topBar;
    shown_ = std::move(now);
    if (heading) emit headingChanged();
    if (body) emit bodyChanged();
    if (topBar) emit topBarChanged();
}

QJsonObject MyDayController::rowOf(qsizetype index, std::optional<qsizetype> nextPrep) const {
    const Lesson& lesson = ordered_.at(index);
    const QString key = cardKey(lesson);
    CardContext context;
    // Indexed like ordered_, since keys_ was built in the same loop order.
    context.key = keys_.at(index);
    context.entering = enter_->enteringKey() == key;
    context.failed = enter_->failedKey() == key;
    context.summary = reads_->summaryLine(lesson, texts_);
    context.badge = reads_->starBadge(lesson, texts_);
    if (hasPrepFoot(lesson)) {
        const std::optional<QString> owner = ownerTime(lesson, ordered_);
        // Only the card at nextPrep's index gets the "next" preparation line.
        const bool next = nextPrep && *nextPrep == index;
        QString counts;
        if (next || owner) {
            // A shared preparation shows its owner's counts (the same plan, the owner's materials).
            const Lesson* source = owner ? ownerLesson(lesson, *owner, ordered_) : &lesson;
            const PrepMaterialCounts materials =
                source && source->prepBoard ? source->prepBoard->materials : PrepMaterialCounts{};
            // Counts are asked under this lesson's subject and date, with the materials taken from
            // the owner when there is one.
            counts = reads_->countsText(lesson.subjectId, lesson.date, materials);
        }
        context.prep = prepLine(lesson, {owner, next, true, counts});
    }
    return cardRow(lesson, nowMs_, context);
}

const Lesson* MyDayController::lessonOf(const QString& cardKey) const {
    const qsizetype i = keys_.indexOf(cardKey);
    return i < 0 ? nullptr : &ordered_.at(i);
}

// --- Actions -------------------------------------------------------------------------------------

bool MyDayController::enter(const QString& key) {
    const Lesson* lesson = lessonOf(key);
    // Re-checks the button at the current time, so a stale click on a card that is no longer open
    // does nothing.
    if (!lesson || entryButton(*lesson, nowMs_).kind != EntryButton::Kind::Open) return false;
    return enter_->enter(*lesson);
}

void MyDayController::openReview(const QString& key) {
    const Lesson* lesson = lessonOf(key);
    // Without a session id there is no review to open.
    if (!lesson || lesson->entry.sessionId.isEmpty()) return;
    navigate(reviewAddress(lesson->subjectId, lesson->entry.sessionId), {{QStringLiteral("fromMyDay"), true}});
}

void MyDayController::openPrep(const QString& subjectId, const QString& date) {
    if (subjectId.isEmpty() || date.isEmpty()) return;
    navigate(QStringLiteral("/class/%1/lesson-prep/%2").arg(routeSegment(subjectId), routeSegment(date)));
}

void MyDayController::openQuizzes() { navigate(QStringLiteral("/quizzes")); }

void MyDayController::signOut() {
    // A second click while signing out is ignored.
    if (signingOut_) return;
    signingOut_ = true;
    notify();
    if (!setup_.hooks.signOut) return;
    // The QPointer lets the hook's completion arrive after this controller is gone without
    // touching it.
    QPointer<MyDayController> self(this);
    setup_.hooks.signOut([self] {
        if (!self) return;
        self->signingOut_ = false;
        self->notify();
    });
}

void MyDayController::navigate(const QString& address, const QVariantMap& state) {
    if (setup_.hooks.navigate) setup_.hooks.navigate(address, state);
}

// --- What the screen shows -----------------------------------------------------------------------

QJsonObject MyDayController::viewer() const {
    // Until ClassroomMe has a complete answer, every viewer field reads empty.
    return me_ && me_->complete() ? me_->data().value(QLatin1String("me")).toObject() : QJsonObject();
}

bool MyDayController::teacherAccount() const {
    return viewer().value(QLatin1String("kind")).toString() == QLatin1String("TEACHER");
}

MyDayBody MyDayController::body() const {
    MyDayBodyInput input;
    // Background reads after a failure keep the error pattern; only the first read and "Thử lại"
    // show the skeleton.
    input.loading = firstLoad_ || retrying_;
    // Any recorded error on the day read selects the error body, unless loading wins inside
    // myDayBody.
    input.failed = myDay_ && myDay_->error().has_value();
    input.parentAccount = viewer().value(QLatin1String("kind")).toString() == QLatin1String("PARENT");
    input.day = day_ ? &*day_ : nullptr;
    return myDayBody(input);
}

QString MyDayController::bodyName() const {
    switch (body()) {
    case MyDayBody::Loading: return QStringLiteral("loading");
    case MyDayBody::Error: return QStringLiteral("error");
    case MyDayBody::Parent: return QStringLiteral("parent");
    case MyDayBody::NotEnrolled: return QStringLiteral("notEnrolled");
    case MyDayBody::Empty: return QStringLiteral("empty");
    case MyDayBody::Lessons: break;
    }
    return QStringLiteral("lessons");
}

QString MyDayController::today() const { return schoolToday(nowMs_, day_ ? day_->date : QString()); }

QString MyDayController::greeting() const {
    const QString name = viewer().value(QLatin1String("fullName")).toString();
    // A name made only of whitespace gives no greeting.
    return name.trimmed().isEmpty() ? QString() : day::greeting(name);
}

QString MyDayController::sentence() const { return headingSentence(body(), today(), int(ordered_.size())); }

QString MyDayController::errorText() const {
    if (!myDay_ || !myDay_->error()) return {};
    // Network failures get the board's connection text; every other failure class gets the server
    // error text.
    return api::failureOf(*myDay_->error()) == api::ErrorClass::Network ? texts_.t(QStringLiteral("s18.boardErrText"))
                                                                        : texts_.t(QStringLiteral("bootErrorServer"));
}

QString MyDayController::emptyLine() const { return day_ ? nextLessonLine(day_->next, today()) : QString(); }

QObject* MyDayController::cardsObject() const { return cards_; }
UpcomingBlock* MyDayController::upcomingObject() const { return upcoming_; }
FlashBanner* MyDayController::flashObject() const { return flash_; }

// The flash is hidden while the skeleton is shown.
bool MyDayController::flashShown() const { return flash_->present() && body() != MyDayBody::Loading; }

QString MyDayController::schoolName() const {
    const QString name =
        viewer().value(QLatin1String("school")).toObject().value(QLatin1String("name")).toString();
    // Falls back to the store's school name until the viewer answer names one.
    return name.isEmpty() ? setup_.store->schoolName() : name;
}

QString MyDayController::userName() const { return viewer().value(QLatin1String("fullName")).toString(); }

QString MyDayController::userInitials() const { return nameInitials(userName()); }

bool MyDayController::quizEntryShown() const {
    // An undecided quiz entry counts as hidden.
    return teacherAccount() && showsQuizEntry(day_, upcoming_->days()).value_or(false);
}

QVariantMap MyDayController::labels() const {
    const auto t = [this](const char* key) { return texts_.t(QString::fromLatin1(key)); };
    return {
        {QStringLiteral("nav"), t("s18.nav")},
        {QStringLiteral("myQuizzes"), t("nav.myQuizzes")},
        {QStringLiteral("newTag"), t("nav.newTag")},
        {QStringLiteral("logout"), t("s18.logout")},
        {QStringLiteral("loggingOut"), t("s18.loggingOut")},
        {QStringLiteral("retry"), t("retry")},
        {QStringLiteral("errorTitle"), t("s18.errorTitle")},
        {QStringLiteral("parentTitle"), t("s18.parentTitle")},
        {QStringLiteral("parentText"), t("s18.parentText")},
        {QStringLiteral("notEnrolledTitle"), t("s18.notEnrolledTitle")},
        {QStringLiteral("notEnrolledText"), t("s18.notEnrolledText")},
        {QStringLiteral("emptyTitle"), t("s18.emptyTitle")},
        {QStringLiteral("reviewBuilding"), t("s18.flash.reviewBuilding")},
        {QStringLiteral("viewBoard"), dayText(texts::kViewBoard)},
        {QStringLiteral("prepLessonBtn"), dayText(texts::kPrepLessonBtn)},
        {QStringLiteral("upcoming"), dayText(texts::kUpcoming)},
    };
}

} // namespace vl::day
