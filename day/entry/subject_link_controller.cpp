/*
 * Checks a subject link's slug, asks the network once for the subject's room entry, and then
 * leaves the screen by replacing the route. An entry whose state is OPEN goes to the room check of
 * its subject. Every other outcome goes to My Day ("/"): a room-forbidden error or a closed entry
 * leaves a flash, while other errors, an empty entry or an invalid slug leave none. The `left_`
 * flag is shared by both ways out, so the screen is left at most once.
 */
#include "day/entry/subject_link_controller.h"

#include "app/api/api_error.h"
#include "app/api/cache/cached_api_client.h"
#include "app/frame/router.h"
#include "common/clock.h"
#include "common/required.h"
#include "common/school_time.h"
#include "day/entry/room_entry_reads.h"
#include "day/my_day/enter_lesson.h"
#include "text/text_table.h"

#include <QRegularExpression>

namespace vl::day {

// Lower-casing comes before matching, so "3A-Anh" is accepted as "3a-anh". The pattern takes one
// letter or digit followed by up to 127 letters, digits or dashes, which allows 1 to 128
// characters. An empty string, a leading dash, or any non-ASCII letter fails.
std::optional<QString> subjectSlug(const QString& raw) {
    // Static, so the pattern is compiled once and reused by every call.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9-]{0,127}$"));
    const QString slug = raw.toLower();
    if (!pattern.match(slug).hasMatch()) return std::nullopt;
    return slug;
}

SubjectLinkController::SubjectLinkController(SubjectLinkSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)) {
    // Only the API client is kept as a reference here, for the query below; the other four are
    // checked now because the callback and `home` dereference them through `setup_` without
    // checking.
    api::cache::CachedApiClient& api = required(setup_.api, "the subject link", "the API client");
    required(setup_.store, "the subject link", "the application store");
    required(setup_.router, "the subject link", "the router");
    required(setup_.texts, "the subject link", "the text table");
    required(setup_.clock, "the subject link", "a clock");

    const std::optional<QString> slug = subjectSlug(setup_.slug);
    if (!slug) {
        // Leaving while the screen is being built: the router follows it once the screen is up.
        home(std::nullopt);
        return;
    }
    // The slug is sent lower-cased, and NetworkOnly asks the server even when an answer is already
    // cached.
    api.query(QStringLiteral("ClassroomRoomEntry"), {{QStringLiteral("slug"), *slug}}, api::cache::FetchPolicy::NetworkOnly,
              this, [this](const api::cache::QueryAnswer& answer) {
                  // Only a room-forbidden error gets a flash; any other error, such as an
                  // unreachable network, goes home silently.
                  if (answer.error) {
                      home(api::isRoomForbidden(*answer.error)
                               ? std::optional(textFlash(setup_.texts->t(QStringLiteral("s18.flash.forbidden"))))
                               : std::nullopt);
                      return;
                  }
                  const QJsonObject entry = answer.data.value(QStringLiteral("roomEntry")).toObject();
                  const QString subjectId = entry.value(QStringLiteral("subjectId")).toString();
                  // A null `roomEntry` reads as an empty object, so an unknown slug ends here with
                  // no flash.
                  if (entry.isEmpty() || subjectId.isEmpty()) {
                      home(std::nullopt);
                      return;
                  }
                  // This way out does not go through `home`, so it sets `left_` itself; any later
                  // `home` call then does nothing.
                  if (entry.value(QStringLiteral("state")).toString() == QLatin1String("OPEN")) {
                      left_ = true;
                      setup_.router->replace(roomCheckAddress(subjectId));
                      return;
                  }
                  // Any non-OPEN state gets a flash worded by `entryFlash` for today's school day,
                  // which is taken from the wall clock.
                  home(entryFlash(*setup_.texts, entry, schoolDay(setup_.clock->wallMs())));
              });
}

// The first departure wins and any later call returns at once. The flash is stored before the
// route is replaced, so My Day finds it already set.
void SubjectLinkController::home(std::optional<frame::Flash> flash) {
    if (left_) return;
    left_ = true;
    if (flash) setup_.store->setFlash(std::move(flash));
    setup_.router->replace(QStringLiteral("/"));
}

} // namespace vl::day
