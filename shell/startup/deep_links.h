#pragma once
// The deep-link facility: keeps the links that launched the process for `get_current`, and
// emits links that arrive later as the event "deep-link://new-url". Links are passed on as they
// came; the shell does not interpret them.
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include "shell/command_invoker.h"

namespace vl::shell {

class ShellEvents;

class DeepLinks : public QObject {
    Q_OBJECT
public:
    // `scheme` without the colon ("velinora-teacher").
    DeepLinks(QString scheme, ShellEvents* events, QObject* parent = nullptr);

    // The arguments that are links of `scheme` (the scheme's letter case ignored), in order.
    static QStringList linksIn(const QStringList& arguments, const QString& scheme);

    // Keeps the links among the process's own arguments (without the program name).
    void setLaunchArguments(const QStringList& arguments);
    // `get_current`: the launch links as a JSON array, or null when there were none. The same
    // answer every time, however often the window session restarts.
    QJsonValue current() const;

    // Emits the links among `arguments` as one "deep-link://new-url" event; nothing when none.
    void deliver(const QStringList& arguments);

private:
    QString scheme_;
    ShellEvents* events_;
    QStringList launch_;
};

} // namespace vl::shell
