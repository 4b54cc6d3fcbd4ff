#pragma once
// `{{name}}` placeholders in display texts.
//
// A placeholder is "{{", optional spaces, a name, optional spaces, "}}"; a name is a letter or
// underscore followed by letters, digits, underscores or dots ("{{ name }}" and "{{name}}" are the
// same placeholder). Substitution is a single left-to-right pass over the template: a substituted
// value is copied as it stands and never scanned again, so a user name such as "{{count}}" shows
// literally. A placeholder without a value is left exactly as written; any other brace text is
// copied unchanged.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vl {

QString interpolate(const QString& templ, const QHash<QString, QString>& params);
QString interpolate(const QString& templ, const QVariantMap& params);

// Placeholder names in order of first appearance, each once.
QStringList placeholderNames(const QString& templ);

// True when every "{{" opens a placeholder and every "}}" closes one. On failure `problem`
// receives a short description with the character offset.
bool isWellFormedTemplate(const QString& templ, QString* problem = nullptr);

} // namespace vl
