#pragma once
// The automation driver's commands: one JSON object per line, answered by one JSON line.
//
//   {"id": 7, "cmd": "find",       "objectName": "gallery.primaryButton"}
//   {"id": 8, "cmd": "read",       "objectName": "boot.message"}
//   {"id": 9, "cmd": "click",      "objectName": "gallery.openDialog"}
//   {"cmd": "type", "objectName": "signin.code", "text": "abc"}   (objectName optional: focused item)
//   {"cmd": "key", "key": "Escape", "modifiers": ["ctrl"]}
//   {"cmd": "route"}
//   {"cmd": "navigate", "path": "/dev/ui"}
//   {"cmd": "screenshot", "path": "/abs/path/shot.png"}
//
// Any command may name another window of the application by its label ("window": "groups-s1");
// without it the command goes to the main window.
//
// Answers carry the request's "id" (when given) and "ok"; failures carry "error".
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <variant>

namespace vl::automation {

enum class Verb { Find, Read, Click, Type, Key, Route, Navigate, Screenshot };

struct Command {
    Verb verb;
    QJsonValue id;        // echoed back; null when absent
    QString objectName;   // find, read, click, type (optional for type)
    QString text;         // type
    int key = 0;          // key: Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString path;         // navigate: route path; screenshot: absolute .png file path
    QString window;       // the window's label; empty: the main window
};

struct ParseError {
    QJsonValue id;
    QString message;
};

std::variant<Command, ParseError> parseCommand(const QByteArray& line);

// Qt::Key for a key name ("Escape", "Enter", "Tab", "Backspace", "Space", "Up", "A", "F5" …); 0 if unknown.
int keyFromName(const QString& name);

QJsonObject okAnswer(const QJsonValue& id, QJsonObject fields = {});
QJsonObject errorAnswer(const QJsonValue& id, const QString& message);

} // namespace vl::automation
