#pragma once
// The subject link ("/l/<slug>"): the subject's room entry read from the network, then the room
// check of its open class, or My Day with the reason the class cannot be entered (not a member,
// not yet open, ended, no lesson today). A slug that is not one (letters, digits and dashes, at most
// 128) goes to My Day without asking.
#include "app/frame/app_store.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vl {
class Clock;
class TextTable;
namespace api::cache { class CachedApiClient; }
namespace frame { class Router; }
} // namespace vl

namespace vl::day {

// The slug of a subject link, lower-cased; none when it is not one.
std::optional<QString> subjectSlug(const QString& raw);

struct SubjectLinkSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::AppStore* store = nullptr;
    frame::Router* router = nullptr;
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;
    QString slug;
};

class SubjectLinkController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SubjectLinkController)
    QML_UNCREATABLE("Made by the window for its screen.")
public:
    explicit SubjectLinkController(SubjectLinkSetup setup, QObject* parent = nullptr);

private:
    void home(std::optional<frame::Flash> flash);

    SubjectLinkSetup setup_;
    bool left_ = false;
};

} // namespace vl::day
