#pragma once
// "Buổi sắp tới": the account's sessions in the seven days after today, read in one request
// (one alias per day), drawn closed as one line or open as one card per lesson. The open state
// is remembered per computer.
#include "day/lesson.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace vl::api::cache {
class CachedApiClient;
class WatchedQuery;
}

namespace vl::day {

// Local storage of the computer (keys of the form "velinora.…"). Missing entries: nothing is
// remembered and everything reads as absent.
struct LocalStorageHooks {
    std::function<std::optional<QString>(const QString& key)> read{};
    std::function<void(const QString& key, const QString& value)> write{};
};

// One upcoming day as the block draws it: its label and its cards (time, day words, title, who,
// channel tag, preparation foot).
QVariantList upcomingDayRows(const QList<MyDay>& days);

class UpcomingBlock : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpcomingBlock)
    QML_UNCREATABLE("Made by My Day's controller.")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString nextLine READ nextLine NOTIFY changed)
    Q_PROPERTY(QVariantList days READ dayRows NOTIFY changed)
public:
    UpcomingBlock(api::cache::CachedApiClient& api, LocalStorageHooks storage, QObject* parent = nullptr);
    ~UpcomingBlock() override;

    // Reads the seven days after `today` ("YYYY-MM-DD") while `wanted` (an enrolled teacher's
    // first load has arrived); a new day reads again, an unwanted block reads nothing.
    void follow(const QString& today, bool wanted);

    // The days read so far (each present one, in order); nullopt until the answer is complete.
    const std::optional<QList<MyDay>>& days() const { return days_; }

    bool shown() const;
    bool open() const { return open_; }
    QString title() const;
    QString countText() const;
    QString nextLine() const;
    QVariantList dayRows() const;

    Q_INVOKABLE void toggle();

signals:
    void changed();

private:
    void take();

    api::cache::CachedApiClient& api_;
    LocalStorageHooks storage_;
    QPointer<api::cache::WatchedQuery> query_;
    QString today_;
    bool open_ = false;
    std::optional<QList<MyDay>> days_;
};

} // namespace vl::day
