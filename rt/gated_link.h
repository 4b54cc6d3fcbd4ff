#pragma once
// An RtLink that connects only while its gate is open. Screens start and stop the channel as they
// mount and leave; the window opens the gate while it is signed in. Closing the gate says `bye`
// and closes with 1000 when connected; opening it again reconnects if a screen still wants the
// channel. Every other command passes straight through (watches are kept while the gate is shut).
#include "rt/rt_link.h"

#include <memory>

namespace vl::rt {

class GatedRtLink final : public RtLink {
public:
    explicit GatedRtLink(std::unique_ptr<RtLink> inner);

    void setEvents(RtLinkEvents events) override;
    void start() override;
    void stop() override;
    void watch(const QString& sessionId) override;
    void unwatch(const QString& sessionId) override;
    void setPingMs(qint64 ms) override;
    void networkOnline() override;
    void pageHidden() override;
    void pageShown() override;

    void open();
    void close();
    bool isOpen() const { return open_; }
    // A screen has started the channel and not stopped it since.
    bool wanted() const { return wanted_; }

private:
    std::unique_ptr<RtLink> inner_;
    bool open_ = false;
    bool wanted_ = false;
};

} // namespace vl::rt
