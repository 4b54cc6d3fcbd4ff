/*
 * Runs one lesson entry at a time. enter() marks the card's key as entering, stores or clears the
 * card session in window storage, and asks the network for ClassroomRoomEntry. The answer's
 * callback clears the busy state, then either records the key as failed or marks the subject
 * entered in the app store and hands the room check's address to the navigation callback.
 * changed() is emitted after each step so the cards redraw their entering and failure marks.
 */
#include "day/my_day/enter_lesson.h"

#include "app/api/cache/cached_api_client.h"
#include "app/frame/app_store.h"

#include <QUrl>

namespace vl::day {

QString roomCheckAddress(const QString& subjectId) {
    // Percent-encoding keeps a subject id containing '/' or spaces inside a single path segment:
    // "a/b" becomes "/lop/a%2Fb/kiem-tra".
    return QStringLiteral("/lop/") + QString::fromLatin1(QUrl::toPercentEncoding(subjectId)) + QStringLiteral("/kiem-tra");
}

EnterLesson::EnterLesson(api::cache::CachedApiClient& api, frame::AppStore& store, WindowStorageHooks windowStorage,
                         std::function<void(const QString&)> goToRoomCheck, QObject* parent)
    : QObject(parent),
      api_(api),
      store_(store),
      windowStorage_(std::move(windowStorage)),
      goToRoomCheck_(std::move(goToRoomCheck)) {}

bool EnterLesson::enter(Lesson lesson) {
    if (busy_) return false;
    // Set synchronously, before the query is sent, so a second enter() arriving before the answer
    // returns false.
    busy_ = true;
    enteringKey_ = cardKey(lesson);
    // Starting a new enter drops the previous failure notice, whichever card it was on.
    failedKey_.clear();
    // A channel session is entered by its own id; any other card forgets the last one.
    storeCardSession(windowStorage_, lesson.channelSessionId.isEmpty()
                                         ? std::nullopt
                                         : std::optional<CardSession>(CardSession{lesson.subjectId, lesson.channelSessionId}));
    emit changed();

    QJsonObject variables{{QStringLiteral("subjectId"), lesson.subjectId}};
    if (!lesson.channelSessionId.isEmpty()) variables.insert(QStringLiteral("sessionId"), lesson.channelSessionId);
    const QString subjectId = lesson.subjectId;
    // A copy is needed because the callback clears enteringKey_ before it records the failed key.
    const QString key = enteringKey_;
    api_.query(QStringLiteral("ClassroomRoomEntry"), variables, api::cache::FetchPolicy::NetworkOnly, this,
               [this, subjectId, key](const api::cache::QueryAnswer& answer) {
                   // Cleared on every answer, failed or not, so the card can be entered again
                   // after an error.
                   busy_ = false;
                   enteringKey_.clear();
                   if (!answer.ok()) {
                       failedKey_ = key;
                       emit changed();
                       return;
                   }
                   // The device check uses this answer from the cache instead of reading it again.
                   store_.setEntered(subjectId);
                   emit changed();
                   // Navigation comes last, after the store and the cards already show the entered
                   // state.
                   if (goToRoomCheck_) goToRoomCheck_(roomCheckAddress(subjectId));
               });
    return true;
}

} // namespace vl::day
