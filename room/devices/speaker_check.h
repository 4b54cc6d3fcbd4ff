#pragma once
// The speaker check before a class: unless the output is remembered, the tune plays on it and
// the teacher is asked whether it was heard; "yes" remembers the output, "no" forgets it. Playing
// again asks again; choosing other speakers moves to the next output (wrapping) and plays there.
//
// Not to be destroyed from inside its own change callback.
#include "room/devices/device_set.h"
#include "room/devices/speaker_memory.h"

#include <functional>
#include <memory>

namespace vl::room {

enum class SpeakerStatus {
    Preparing, // getting the tune ready
    Ask,       // the tune is playing or has played: did you hear it?
    Ok,        // heard, or remembered
    Err,       // not heard, or the tune could not play
};

QString speakerStatusName(SpeakerStatus status);

class SpeakerCheck {
public:
    SpeakerCheck(DeviceSet& devices, SpeakerMemory& memory);
    ~SpeakerCheck();
    SpeakerCheck(const SpeakerCheck&) = delete;
    SpeakerCheck& operator=(const SpeakerCheck&) = delete;

    // Checks the output `outputId` (empty: the system's default).
    void start(const QString& outputId);
    // The teacher's answer while asked.
    void answer(bool heard);
    void playAgain();
    // More than one output device exists.
    bool canChooseOther() const;
    void chooseOther();
    // Stops the tune (leaving the screen).
    void stop();

    SpeakerStatus status() const { return status_; }
    // The output checked ("" for the default) and whether the tune is playing now.
    const QString& outputId() const { return outputId_; }
    bool playing() const { return playing_; }

    void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

private:
    void play();
    void set(SpeakerStatus status);

    DeviceSet& devices_;
    SpeakerMemory& memory_;
    std::unique_ptr<TunePlayback> tune_;
    QString outputId_;
    SpeakerStatus status_ = SpeakerStatus::Preparing;
    bool playing_ = false;
    std::function<void()> onChanged_;
};

} // namespace vl::room
