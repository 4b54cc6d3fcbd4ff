#pragma once
// The screens' way into the shell: named commands with a JSON object of named arguments,
// each answering a value or an error text. Only the bridge (app/bridge) calls this.
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>

namespace vl::shell {

struct CommandResult {
    QJsonValue value;  // the command's value (null for "nothing")
    QString error;     // non-null when the command failed; the exact error text
    bool ok() const { return error.isNull(); }

    static CommandResult success(QJsonValue v = QJsonValue()) { return {std::move(v), QString()}; }
    static CommandResult failure(const QString& text) { return {QJsonValue(), text.isNull() ? QStringLiteral("") : text}; }
};

using CommandReply = std::function<void(const CommandResult&)>;

class CommandInvoker {
public:
    virtual ~CommandInvoker() = default;
    // Runs `command` for the window `windowLabel`. The reply always arrives later on the calling
    // (UI) thread, never inside this call, exactly once.
    virtual void invoke(const QString& windowLabel, const QString& command, const QJsonObject& args,
                        CommandReply reply) = 0;
};

// The deep-link facility's event (a list of URL strings that arrived while running) and its query
// (the URLs that launched the process, or null).
inline constexpr auto kDeepLinkNewUrlEvent = "deep-link://new-url";
inline constexpr auto kDeepLinkGetCurrentCommand = "plugin:deep-link|get_current";

// Events from the shell to the screens ("deep-link://new-url", "velinora://cap-nhat").
class ShellEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void event(const QString& name, const QJsonValue& payload);
};

} // namespace vl::shell
