#pragma once
// The room ("/lop/<subjectId>") until the live room is built: the class's name and "Rời lớp".
// Opened without a media token for the subject (a reload, a typed address), it asks for one once:
// a token is kept and the room is ready; anything else goes to the room check, which shows the
// right question or flash.
#include "day/entry/room_joins.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vl {
class TextTable;
namespace api::cache { class CachedApiClient; }
namespace frame {
class Router;
class WindowStorage;
} // namespace frame
} // namespace vl

namespace vl::day {

struct RoomSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::Router* router = nullptr;
    frame::WindowStorage* windowStorage = nullptr;
    RoomJoins* joins = nullptr;
    QString subjectId;
};

class RoomController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RoomController)
    QML_UNCREATABLE("Made by the window for its screen.")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
public:
    explicit RoomController(RoomSetup setup, QObject* parent = nullptr);

    // A media token is kept for the subject.
    bool ready() const { return ready_; }
    // "Tiếng Anh · 3A" once the entry is read.
    QString heading() const { return heading_; }

    // "Rời lớp": the subject's join is dropped first, then My Day opens.
    Q_INVOKABLE void leave();

signals:
    void changed();

private:
    void readName();
    void requestToken();

    RoomSetup setup_;
    bool ready_ = false;
    bool left_ = false;
    QString heading_;
};

} // namespace vl::day
