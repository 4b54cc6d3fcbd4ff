#include "day/my_day/enter_lesson.h"

#include "app/api/cache/cached_api_client.h"
#include "app/frame/app_store.h"

#include <QPointer>
#include <QUrl>

namespace vl::day {

QString roomCheckAddress(const QString& subjectId) {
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
    busy_ = true;
    enteringKey_ = cardKey(lesson);
    failedKey_.clear();
    // A channel session is entered by its own id; any other card forgets the last one.
    storeCardSession(windowStorage_, lesson.channelSessionId.isEmpty()
                                         ? std::nullopt
                                         : std::optional<CardSession>(CardSession{lesson.subjectId, lesson.channelSessionId}));
    emit changed();

    QJsonObject variables{{QStringLiteral("subjectId"), lesson.subjectId}};
    if (!lesson.channelSessionId.isEmpty()) variables.insert(QStringLiteral("sessionId"), lesson.channelSessionId);
    const QString subjectId = lesson.subjectId;
    const QString key = enteringKey_;
    QPointer<EnterLesson> self(this);
    api_.query(QStringLiteral("ClassroomRoomEntry"), variables, api::cache::FetchPolicy::NetworkOnly,
               [self, subjectId, key](const api::cache::QueryAnswer& answer) {
                   if (!self) return;
                   self->busy_ = false;
                   self->enteringKey_.clear();
                   if (!answer.ok()) {
                       self->failedKey_ = key;
                       emit self->changed();
                       return;
                   }
                   // The device check uses this answer from the cache instead of reading it again.
                   self->store_.setEntered(subjectId);
                   emit self->changed();
                   if (self->goToRoomCheck_) self->goToRoomCheck_(roomCheckAddress(subjectId));
               });
    return true;
}

} // namespace vl::day
