#pragma once
// Development builds only: a non-visual object that records the deep links the shell handled, so
// the automation driver can read them ("read" on objectName "shell.deepLinks"). Its text is
// {"current": <get_current answer>, "received": [<every URL emitted as deep-link://new-url>]}.
// It is never drawn and never logged.
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>

namespace vl::shell {

class DeepLinks;
class ShellEvents;

class DeepLinkProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    DeepLinkProbe(const DeepLinks& links, ShellEvents& events, QObject* parent = nullptr);

    QString text() const;

signals:
    void textChanged();

private:
    const DeepLinks& links_;
    QJsonArray received_;
};

} // namespace vl::shell
