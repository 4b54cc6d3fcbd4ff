#pragma once
// Requests the test control holds back until a test releases them.
#include <QJsonArray>
#include <QString>
#include <functional>
#include <list>

namespace vl::devserver {

class HeldRequests {
public:
    using Resume = std::function<void()>;

    // Parks a request of `operation`; `resume` runs when it is released.
    void hold(const QString& operation, qint64 sinceMs, Resume resume);
    // Resumes the held requests of `operation` (every one when empty), oldest first; returns how many.
    int release(const QString& operation = {});
    // Held requests of `operation` (every one when empty).
    int count(const QString& operation = {}) const;
    QJsonArray toJson() const;

    // Told each time a request is parked.
    void setHeldListener(std::function<void(const QString& operation)> listener) { listener_ = std::move(listener); }

private:
    struct Held {
        quint64 id = 0;
        QString operation;
        qint64 sinceMs = 0;
        Resume resume;
    };
    std::list<Held> held_;
    quint64 nextId_ = 1;
    std::function<void(const QString&)> listener_;
};

} // namespace vl::devserver
