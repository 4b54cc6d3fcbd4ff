/*
 * Runs the speaker check: plays the tune on an output, asks once it has started, and records the
 * answer per output in SpeakerMemory. An output confirmed earlier skips playback and goes straight
 * to Ok. Each status change, and the end of playback, is reported through onChanged_. Each new
 * play replaces the tune handle, which drops the previous handle's events.
 */
#include "room/devices/speaker_check.h"

#include "room/devices/device_choice.h"
#include "room/devices/device_log.h"

namespace vl::room {

QString speakerStatusName(SpeakerStatus status) {
    switch (status) {
    case SpeakerStatus::Preparing: return QStringLiteral("preparing");
    case SpeakerStatus::Ask: return QStringLiteral("ask");
    case SpeakerStatus::Ok: return QStringLiteral("ok");
    case SpeakerStatus::Err: return QStringLiteral("err");
    }
    return {};
}

SpeakerCheck::SpeakerCheck(DeviceSet& devices, SpeakerMemory& memory) : devices_(devices), memory_(memory) {}

SpeakerCheck::~SpeakerCheck() = default;

void SpeakerCheck::start(const QString& outputId) {
    outputId_ = outputId;
    // A confirmed output drops any running tune and reports Ok without playing.
    if (memory_.confirmed(outputId_)) {
        tune_.reset();
        playing_ = false;
        set(SpeakerStatus::Ok);
        return;
    }
    play();
}

void SpeakerCheck::answer(bool heard) {
    // Answers count only while asking, so one given before the tune starts, or a second one, is
    // ignored.
    if (status_ != SpeakerStatus::Ask) return;
    // A no forgets the output, so the next start() plays the tune again.
    if (heard) memory_.remember(outputId_);
    else memory_.forget(outputId_);
    set(heard ? SpeakerStatus::Ok : SpeakerStatus::Err);
}

void SpeakerCheck::playAgain() { play(); }

bool SpeakerCheck::canChooseOther() const { return devices_.devices(DeviceKind::Speaker).size() > 1; }

void SpeakerCheck::chooseOther() {
    const QList<DeviceInfo> outputs = devices_.devices(DeviceKind::Speaker);
    // With fewer than two outputs there is nothing to switch to, so the current one is played
    // again.
    if (outputs.size() < 2) {
        play();
        return;
    }
    QString current = outputId_;
    // An unset or vanished current output starts the rotation from the default.
    if (current.isEmpty() || !isListed(outputs, current)) {
        const std::optional<DeviceInfo> d = defaultOf(outputs);
        current = d ? d->id : QString();
    }
    outputId_ = nextDevice(outputs, current)->id;
    play();
}

void SpeakerCheck::stop() {
    tune_.reset();
    playing_ = false;
}

void SpeakerCheck::play() {
    // Destroying the old handle closes it, so its events no longer reach this check.
    tune_.reset();
    playing_ = false;
    set(SpeakerStatus::Preparing);
    TuneEvents events;
    // The question is asked only once the tune is actually playing.
    events.started = [this] {
        playing_ = true;
        set(SpeakerStatus::Ask);
    };
    // Finishing leaves the status at Ask; the question stays open after the tune ends.
    events.finished = [this] {
        playing_ = false;
        if (onChanged_) onChanged_();
    };
    events.failed = [this](const DeviceError& error) {
        qCInfo(lcDevices).noquote() << "[devices] speaker check tune on" << outputId_ << "failed:" << error.name
                                    << error.message;
        playing_ = false;
        set(SpeakerStatus::Err);
    };
    // With QtDeviceSet these events come from the event loop, after tune_ holds the new handle.
    tune_ = devices_.playCheckTune(outputId_, std::move(events));
}

void SpeakerCheck::set(SpeakerStatus status) {
    status_ = status;
    if (onChanged_) onChanged_();
}

} // namespace vl::room
