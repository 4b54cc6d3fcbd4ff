/*
 * Implements the test shell: invoke records each call and queues it with its reply, and deliver
 * later answers the queue in order, through a handler or the built-in secret store. Answers are
 * computed at delivery, so handlers set and secrets changed after a call still affect it.
 */
#include "app/bridge/testing/fake_invoker.h"

#include <QStringList>

namespace vl::bridge::testing {

void FakeInvoker::invoke(const QString& windowLabel, const QString& command, const QJsonObject& args,
                         shell::CommandReply reply) {
    Call call{windowLabel, command, args};
    calls_.push_back(call);
    // The call is copied into calls_ first, so the record stays after the queue entry is moved
    // out.
    queue_.emplace_back(std::move(call), std::move(reply));
}

void FakeInvoker::fail(const QString& command, const QString& error) {
    on(command, [error](const QJsonObject&) { return shell::CommandResult::failure(error); });
}

int FakeInvoker::deliver() {
    int delivered = 0;
    while (deliverNext()) ++delivered;
    return delivered;
}

bool FakeInvoker::deliverNext() {
    if (queue_.empty()) return false;
    // The entry is removed before the reply runs, so a reply that invokes again queues behind it
    // and deliver's loop reaches that call too.
    auto [call, reply] = std::move(queue_.front());
    queue_.pop_front();
    const shell::CommandResult result = answer(call.command, call.args);
    if (reply) reply(result);
    return true;
}

shell::CommandResult FakeInvoker::answer(const QString& command, const QJsonObject& args) {
    // A registered handler takes precedence over the built-in secret commands.
    if (const auto it = handlers_.constFind(command); it != handlers_.constEnd()) return (*it)(args);
    const QString name = args.value(QStringLiteral("name")).toString();
    if (command == QLatin1String("secret_get"))
        return shell::CommandResult::success(secrets.contains(name) ? QJsonValue(secrets.value(name)) : QJsonValue());
    if (command == QLatin1String("secret_set")) {
        secrets.insert(name, args.value(QStringLiteral("value")).toString());
        return shell::CommandResult::success();
    }
    if (command == QLatin1String("secret_delete")) {
        secrets.remove(name);
        return shell::CommandResult::success();
    }
    return shell::CommandResult::success();
}

QStringList FakeInvoker::commands() const {
    QStringList out;
    for (const Call& c : calls_) out << c.command;
    return out;
}

int FakeInvoker::count(const QString& command) const {
    int n = 0;
    for (const Call& c : calls_) n += c.command == command;
    return n;
}

} // namespace vl::bridge::testing
