#pragma once
// A hand-driven shell for tests: commands are recorded and answered only when deliver() runs,
// so a test decides exactly when each reply arrives. The secret commands behave like a
// credential store kept in `secrets`; other commands answer null unless told otherwise.
#include "shell/command_invoker.h"

#include <QMap>
#include <deque>
#include <vector>

namespace vl::bridge::testing {

class FakeInvoker final : public shell::CommandInvoker {
public:
    struct Call {
        QString window;
        QString command;
        QJsonObject args;
    };
    using Handler = std::function<shell::CommandResult(const QJsonObject& args)>;

    void invoke(const QString& windowLabel, const QString& command, const QJsonObject& args,
                shell::CommandReply reply) override;

    // Answers `command` with `handler` from now on; an empty handler restores the default answer.
    void on(const QString& command, Handler handler) {
        if (handler) handlers_[command] = std::move(handler);
        else handlers_.remove(command);
    }
    // Makes every `command` fail with `error` from now on.
    void fail(const QString& command, const QString& error);

    // Delivers pending replies in order, including those of calls made by the replies themselves.
    // Returns how many were delivered.
    int deliver();
    // Delivers only the oldest pending reply; false when none is pending.
    bool deliverNext();
    int pending() const { return int(queue_.size()); }

    const std::vector<Call>& calls() const { return calls_; }
    // The commands called so far, in order.
    QStringList commands() const;
    // How many times `command` was called.
    int count(const QString& command) const;

    QMap<QString, QString> secrets;  // the credential store: name → value

private:
    shell::CommandResult answer(const QString& command, const QJsonObject& args);

    std::vector<Call> calls_;
    QMap<QString, Handler> handlers_;
    // Replies are computed when delivered, so a store change made by an earlier reply is seen.
    std::deque<std::pair<Call, shell::CommandReply>> queue_;
};

} // namespace vl::bridge::testing
