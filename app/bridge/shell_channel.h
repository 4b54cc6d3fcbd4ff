#pragma once
// One window's line to the shell: the invoker and the label of the window that calls.
#include "shell/command_invoker.h"

namespace vl::bridge {

struct ShellChannel {
    shell::CommandInvoker* invoker = nullptr;
    QString windowLabel;

    // Runs `command`; `reply` (may be empty) gets the command's result later on the UI thread.
    void call(const QString& command, const QJsonObject& args, shell::CommandReply reply = {}) const {
        invoker->invoke(windowLabel, command, args,
                        reply ? std::move(reply) : shell::CommandReply([](const shell::CommandResult&) {}));
    }
};

} // namespace vl::bridge
