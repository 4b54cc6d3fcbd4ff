#pragma once
// Handing an address to the system's opener (the default browser).
#include <QString>

namespace vl::shell {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Starts the opener for `url` and returns at once: a null string when it started, otherwise
    // the operating system's error text. May block briefly: call on a worker thread.
    virtual QString open(const QString& url) = 0;
};

// `open` on macOS, `xdg-open` elsewhere.
QString defaultOpenerProgram();

// Starts `program` detached with the address as its only argument (no shell involved).
class SystemLinkOpener final : public LinkOpener {
public:
    explicit SystemLinkOpener(QString program = defaultOpenerProgram());
    QString open(const QString& url) override;

private:
    QString program_;
};

} // namespace vl::shell
