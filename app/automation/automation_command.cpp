/*
 * Turns one line of driver input into a checked Command or a ParseError, and builds the JSON
 * answers sent back. parseCommand checks in a fixed order: JSON shape, id, cmd, window,
 * objectName, then the fields a verb needs. The first rule that fails decides the message. After
 * the id passes its check, every later error carries it, so the driver can match a refusal to its
 * request. okAnswer and errorAnswer include the id only when it is neither null nor absent.
 */
#include "app/automation/automation_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>

namespace vl::automation {

namespace {

// Built on first use as a function-local static. Lookup is case sensitive, so "Find" is an unknown
// command.
const QHash<QString, Verb>& verbs() {
    static const QHash<QString, Verb> table{
        {QStringLiteral("find"), Verb::Find},         {QStringLiteral("read"), Verb::Read},
        {QStringLiteral("click"), Verb::Click},       {QStringLiteral("type"), Verb::Type},
        {QStringLiteral("key"), Verb::Key},           {QStringLiteral("route"), Verb::Route},
        {QStringLiteral("navigate"), Verb::Navigate}, {QStringLiteral("screenshot"), Verb::Screenshot},
    };
    return table;
}

// Only these three verbs require a name. type takes one optionally, and the other verbs ignore it.
bool needsObjectName(Verb v) { return v == Verb::Find || v == Verb::Read || v == Verb::Click; }

} // namespace

int keyFromName(const QString& name) {
    static const QHash<QString, int> named{
        {QStringLiteral("escape"), Qt::Key_Escape}, {QStringLiteral("esc"), Qt::Key_Escape},
        {QStringLiteral("enter"), Qt::Key_Return},  {QStringLiteral("return"), Qt::Key_Return},
        {QStringLiteral("tab"), Qt::Key_Tab},       {QStringLiteral("backtab"), Qt::Key_Backtab},
        {QStringLiteral("backspace"), Qt::Key_Backspace}, {QStringLiteral("delete"), Qt::Key_Delete},
        {QStringLiteral("space"), Qt::Key_Space},   {QStringLiteral("up"), Qt::Key_Up},
        {QStringLiteral("down"), Qt::Key_Down},     {QStringLiteral("left"), Qt::Key_Left},
        {QStringLiteral("right"), Qt::Key_Right},   {QStringLiteral("home"), Qt::Key_Home},
        {QStringLiteral("end"), Qt::Key_End},       {QStringLiteral("pageup"), Qt::Key_PageUp},
        {QStringLiteral("pagedown"), Qt::Key_PageDown},
    };
    // Named keys ignore case and surrounding spaces, so " Esc " gives Qt::Key_Escape.
    const QString lower = name.trimmed().toLower();
    if (auto it = named.find(lower); it != named.end()) return it.value();
    // Uses the untrimmed name. Qt's codes for A–Z and 0–9 equal the upper-case ASCII values, so
    // "a" gives 65, Qt::Key_A.
    if (name.size() == 1 && name.at(0).isLetterOrNumber()) return name.at(0).toUpper().unicode();
    // Function keys F1..F24.
    if (lower.size() >= 2 && lower.at(0) == u'f') {
        bool ok = false;
        const int n = lower.mid(1).toInt(&ok);
        // Relies on the function keys being consecutive: "f5" gives Key_F1 + 4, which is Key_F5.
        // "F0" and "F25" fall through to 0, and a lone "f" was already taken as a letter.
        if (ok && n >= 1 && n <= 24) return Qt::Key_F1 + (n - 1);
    }
    // 0 means unknown, and parseCommand turns it into an "unknown key" error.
    return 0;
}

std::variant<Command, ParseError> parseCommand(const QByteArray& line) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return ParseError{QJsonValue(), QStringLiteral("malformed command: expected one JSON object per line")};
    const QJsonObject o = doc.object();
    const QJsonValue id = o.value(QStringLiteral("id"));
    // Arrays, objects and booleans are refused before the id is kept, so this error carries a null
    // id.
    if (!id.isUndefined() && !id.isNull() && !id.isDouble() && !id.isString())
        return ParseError{QJsonValue(), QStringLiteral("\"id\" must be a number or a string")};
    // An absent id becomes null, which the answer builders leave out.
    const QJsonValue echoId = id.isUndefined() ? QJsonValue() : id;

    const QJsonValue cmd = o.value(QStringLiteral("cmd"));
    if (!cmd.isString()) return ParseError{echoId, QStringLiteral("missing \"cmd\"")};
    const auto verb = verbs().find(cmd.toString());
    if (verb == verbs().end()) return ParseError{echoId, QStringLiteral("unknown command: %1").arg(cmd.toString())};

    // Aggregate order: verb, id, objectName, text, key, modifiers, path, window.
    Command c{verb.value(), echoId, {}, {}, 0, {}, {}, {}};
    const QJsonValue window = o.value(QStringLiteral("window"));
    // An absent window means the main window. One that is present must be a non-empty string.
    if (!window.isUndefined() && (!window.isString() || window.toString().isEmpty()))
        return ParseError{echoId, QStringLiteral("\"window\" must be a non-empty window label")};
    // toString of an undefined value is empty, which stands for the main window.
    c.window = window.toString();
    const QJsonValue name = o.value(QStringLiteral("objectName"));
    if (!name.isUndefined() && (!name.isString() || name.toString().isEmpty()))
        return ParseError{echoId, QStringLiteral("\"objectName\" must be a non-empty string")};
    c.objectName = name.toString();
    if (needsObjectName(c.verb) && c.objectName.isEmpty())
        return ParseError{echoId, QStringLiteral("\"objectName\" is required")};

    switch (c.verb) {
    case Verb::Type: {
        const QJsonValue text = o.value(QStringLiteral("text"));
        if (!text.isString()) return ParseError{echoId, QStringLiteral("\"text\" must be a string")};
        c.text = text.toString();
        break;
    }
    case Verb::Key: {
        const QJsonValue key = o.value(QStringLiteral("key"));
        if (!key.isString()) return ParseError{echoId, QStringLiteral("\"key\" must be a string")};
        c.key = keyFromName(key.toString());
        if (c.key == 0) return ParseError{echoId, QStringLiteral("unknown key: %1").arg(key.toString())};
        const QJsonValue mods = o.value(QStringLiteral("modifiers"));
        if (!mods.isUndefined() && !mods.isArray()) return ParseError{echoId, QStringLiteral("\"modifiers\" must be an array")};
        // Missing modifiers give an empty array and so no flags. A non-string entry becomes an
        // empty string and fails as an unknown modifier.
        for (const QJsonValue m : mods.toArray()) {
            const QString s = m.toString().toLower();
            // Case-insensitive, so ["Ctrl","shift"] gives ControlModifier | ShiftModifier.
            if (s == u"ctrl" || s == u"control") c.modifiers |= Qt::ControlModifier;
            else if (s == u"shift") c.modifiers |= Qt::ShiftModifier;
            else if (s == u"alt") c.modifiers |= Qt::AltModifier;
            else if (s == u"meta" || s == u"cmd") c.modifiers |= Qt::MetaModifier;
            else return ParseError{echoId, QStringLiteral("unknown modifier: %1").arg(m.toString())};
        }
        break;
    }
    case Verb::Navigate: {
        const QJsonValue path = o.value(QStringLiteral("path"));
        // Only the leading slash is checked, not whether the route exists.
        if (!path.isString() || !path.toString().startsWith(u'/'))
            return ParseError{echoId, QStringLiteral("\"path\" must be a route path starting with /")};
        c.path = path.toString();
        break;
    }
    case Verb::Screenshot: {
        const QJsonValue path = o.value(QStringLiteral("path"));
        const QString p = path.toString();
        // Refuses relative paths, other extensions and any "/../" segment. For example,
        // "/tmp/../etc/a.png" is refused, while "/tmp/A.PNG" passes because the extension check
        // ignores case.
        if (!path.isString() || !p.startsWith(u'/') || !p.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
            || p.contains(QLatin1String("/../")))
            return ParseError{echoId, QStringLiteral("\"path\" must be an absolute .png file path")};
        c.path = p;
        break;
    }
    // Find, Read, Click and Route need nothing beyond the checks above.
    default:
        break;
    }
    return c;
}

QJsonObject okAnswer(const QJsonValue& id, QJsonObject fields) {
    // insert replaces same-named keys, so the id and "ok" win over any "id" or "ok" in fields.
    if (!id.isNull() && !id.isUndefined()) fields.insert(QStringLiteral("id"), id);
    fields.insert(QStringLiteral("ok"), true);
    return fields;
}

QJsonObject errorAnswer(const QJsonValue& id, const QString& message) {
    QJsonObject o;
    if (!id.isNull() && !id.isUndefined()) o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("ok"), false);
    o.insert(QStringLiteral("error"), message);
    return o;
}

} // namespace vl::automation
