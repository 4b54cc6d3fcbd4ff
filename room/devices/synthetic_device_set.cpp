/*
 * Each open creates a handle (camera, microphone or tune) that adds itself to the set's handles_
 * list. admit then picks the device and either keeps the handle waiting while that device is held,
 * or settles it. Settling answers success or failure on a 0 ms timer, so no event runs inside the
 * open call. removeDevice, breakDevice and setOpenHeld walk handles_ to fail or settle the
 * matching handles. A handle removes itself from the list when destroyed, and the set's destructor
 * closes and detaches any handle still alive.
 */
#include "room/devices/synthetic_device_set.h"

#include "room/devices/check_tune.h"
#include "room/devices/device_log.h"
#include "room/devices/level_meter.h"
#include "room/devices/test_card.h"

#include <QAudioFormat>
#include <QPointer>
#include <QVideoSink>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace vl::room {

namespace synthetic {

// What every synthetic handle shares: its place in the set, the answer to its open, and closing.
class Handle {
public:
    // The base registers the handle before the derived part is built; admit runs only after
    // construction finishes, so nothing calls the virtuals this early.
    Handle(SyntheticDeviceSet* set, DeviceKind kind) : set_(set), kind_(kind), answer_(set->timers_.create()) {
        set_->handles_.push_back(this);
    }
    virtual ~Handle() { detach(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Removes this handle from the set's list and clears set_, so live() turns false and a second
    // detach does nothing.
    void detach() {
        if (!set_) return;
        auto& v = set_->handles_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        set_ = nullptr;
    }
    // Media is delivered only while the handle is attached and has not failed, finished or been
    // closed.
    bool live() const { return set_ && !done_; }

    // The open succeeded: answer on the next turn.
    void answerLater() {
        // answered_ is set before begin so that a setMuted call made from inside the opened event
        // sees the handle as running.
        answer_->setCallback([this] {
            answered_ = true;
            begin();
        });
        answer_->start(0);
    }
    // The device failed (at open or while open): stop and tell on the next turn.
    void failLater(const DeviceError& error) {
        // done_ is set now, not when the report fires, so openCount drops at once and later
        // removals or breaks skip this handle. Clearing waiting_ keeps setOpenHeld from settling
        // it.
        stopMedia();
        done_ = true;
        waiting_ = false;
        answer_->setCallback([this, error] { reportFailure(error); });
        answer_->start(0);
    }
    // Stopping answer_ as well means a pending answer or failure report is never delivered after
    // close.
    void closeHandle() {
        stopMedia();
        answer_->stop();
        done_ = true;
        waiting_ = false;
    }

    SyntheticDeviceSet* set_;
    DeviceKind kind_;
    QString id_;
    bool waiting_ = false; // held: no answer yet
    bool answered_ = false;
    bool done_ = false; // failed, finished or closed

protected:
    virtual void begin() = 0;
    virtual void stopMedia() = 0;
    virtual void reportFailure(const DeviceError& error) = 0;

    std::unique_ptr<Timer> answer_;
};

} // namespace synthetic

class SyntheticCamera final : public CameraPreview, public synthetic::Handle {
public:
    SyntheticCamera(SyntheticDeviceSet* set, QVideoSink* sink, QSize size, int fps, CameraPreviewEvents events)
        : Handle(set, DeviceKind::Camera), events_(std::move(events)), sink_(sink),
          intervalMs_(std::lround(1000.0 / std::clamp(fps, 1, kMaxPreviewFps))), frames_(set->timers_.create()) {
        // The test card is built only when there is a sink; without one, frames are still counted
        // but nothing is drawn.
        if (sink) card_.emplace(size); // drawn once, before the first frame
        frames_->setRepeating(true);
        frames_->setCallback([this] { deliver(); });
    }
    ~SyntheticCamera() override { closeHandle(); }

    QString deviceId() const override { return id_; }
    void close() override { closeHandle(); }

private:
    // The first frame goes out at the answer itself, and the timer adds the rest: over 1000 ms at
    // a 33 ms interval that is 1 + 30 = 31 frames.
    void begin() override {
        frames_->start(intervalMs_);
        deliver();
    }
    void stopMedia() override { frames_->stop(); }
    void reportFailure(const DeviceError& error) override {
        if (auto failed = events_.failed) failed(error);
    }
    void deliver() {
        // Guards timer ticks that arrive after a failure, a close or the set's destruction.
        if (!live()) return;
        if (sink_ && card_) sink_->setVideoFrame(card_->frame(index_));
        // index_ advances on every frame so the card draws a moving picture; set_->frames_ feeds
        // framesDelivered.
        ++index_;
        ++set_->frames_;
        if (sentFirst_) return;
        // sentFirst_ is set before the callback, so the first-frame event is told once even if the
        // callback destroys this handle.
        sentFirst_ = true;
        if (auto first = events_.firstFrame) first(); // last: the handle may be gone after it
    }

    CameraPreviewEvents events_;
    QPointer<QVideoSink> sink_;
    std::optional<TestCard> card_;
    int intervalMs_;
    std::unique_ptr<Timer> frames_;
    qint64 index_ = 0;
    bool sentFirst_ = false;
};

namespace {

// The synthetic microphones' sound: 16 kHz mono, a 440 Hz sine (22 whole periods per window).
constexpr int kMicRate = 16'000;
// Whole periods per window make a block start and end at the same phase, so the same block can be
// pushed tick after tick without a jump.
constexpr double kMicToneHz = 440.0;

// Signed 16-bit mono at kMicRate: the layout render writes and the format the LevelMeter is built
// with.
QAudioFormat micFormat() {
    QAudioFormat f;
    f.setSampleRate(kMicRate);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

} // namespace

class SyntheticMicrophone final : public MicrophoneMeter, public synthetic::Handle {
public:
    SyntheticMicrophone(SyntheticDeviceSet* set, MicrophoneEvents events)
        : Handle(set, DeviceKind::Microphone), events_(std::move(events)), meter_(micFormat()),
          ticks_(set->timers_.create()) {
        ticks_->setRepeating(true);
        ticks_->setCallback([this] { tick(); });
    }
    ~SyntheticMicrophone() override { closeHandle(); }

    QString deviceId() const override { return id_; }
    void setMuted(bool muted) override {
        // The meter is reset so a partly filled window from before the change does not mix into
        // the next level.
        muted_ = muted;
        meter_.reset();
        // Before the answer, or after a failure, close or the set's destruction, only the flag
        // changes; begin reads muted_ later.
        if (!live() || !answered_) return;
        if (muted) ticks_->stop();
        else ticks_->start(kMicLevelIntervalMs);
    }
    void close() override { closeHandle(); }

private:
    void begin() override {
        // The opened event comes after the ticks start.
        if (!muted_) ticks_->start(kMicLevelIntervalMs);
        if (auto opened = events_.opened) opened();
    }
    void stopMedia() override { ticks_->stop(); }
    void reportFailure(const DeviceError& error) override {
        if (auto failed = events_.failed) failed(error);
    }
    void tick() {
        if (!live()) return;
        // Reads the current amplitude each tick, so playTone and playSilence take effect on the
        // next tick.
        const double amplitude = std::clamp(set_->amplitudeOf(id_), 0.0, 1.0);
        // The block is rebuilt only when the amplitude changes; blockAmplitude_ starts at -1 so
        // the first tick always renders, even for silence.
        if (amplitude != blockAmplitude_) render(amplitude);
        double level = 0;
        bool got = false;
        meter_.push(block_.constData(), block_.size(), [&](double l) {
            level = l;
            got = true;
        });
        // The meter may not yield a level for every push; only the pushes that produce one are
        // reported.
        if (!got) return;
        if (auto onLevel = events_.level) onLevel(level);
    }
    void render(double amplitude) {
        // One tick's worth of samples: 16000 × 50 / 1000 = 800 samples, 1600 bytes, when the
        // interval is 50 ms.
        constexpr int n = kMicRate * kMicLevelIntervalMs / 1000;
        block_.resize(n * 2);
        for (int i = 0; i < n; ++i) {
            // Amplitude is clamped to 0..1 before this, so the sample stays within ±32767 and fits
            // qint16; it is copied in native byte order.
            const auto v = qint16(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * kMicToneHz * i / kMicRate)));
            std::memcpy(block_.data() + i * 2, &v, 2);
        }
        blockAmplitude_ = amplitude;
    }

    MicrophoneEvents events_;
    LevelMeter meter_;
    std::unique_ptr<Timer> ticks_;
    QByteArray block_;
    double blockAmplitude_ = -1;
    bool muted_ = false;
};

class SyntheticTune final : public TunePlayback, public synthetic::Handle {
public:
    SyntheticTune(SyntheticDeviceSet* set, TuneEvents events)
        : Handle(set, DeviceKind::Speaker), events_(std::move(events)), end_(set->timers_.create()) {
        end_->setCallback([this] { finish(); });
    }
    ~SyntheticTune() override { closeHandle(); }

    QString deviceId() const override { return id_; }
    void close() override { closeHandle(); }

private:
    void begin() override {
        // Each start is noted with completed false, and entry_ keeps its index so finish can mark
        // it; a tune closed early stays false.
        set_->played_.append({id_, kTuneLengthMs, false});
        entry_ = set_->played_.size() - 1;
        end_->start(kTuneLengthMs);
        if (auto started = events_.started) started();
    }
    void stopMedia() override { end_->stop(); }
    void reportFailure(const DeviceError& error) override {
        if (auto failed = events_.failed) failed(error);
    }
    void finish() {
        if (!live()) return;
        // done_ is set before the finished event, so openCount no longer counts the tune and later
        // removals skip it.
        done_ = true;
        set_->played_[entry_].completed = true;
        if (auto finished = events_.finished) finished();
    }

    TuneEvents events_;
    std::unique_ptr<Timer> end_;
    qsizetype entry_ = -1;
};

// The set starts with one default device of each kind; amplitudes start at 0, which is silence.
SyntheticDeviceSet::SyntheticDeviceSet(TimerFactory& timers, QObject* parent) : DeviceSet(parent), timers_(timers) {
    devices_[DeviceKind::Camera] = {{kCameraId, QStringLiteral("Test camera"), true}};
    devices_[DeviceKind::Microphone] = {{kMicrophoneId, QStringLiteral("Test microphone"), true}};
    devices_[DeviceKind::Speaker] = {{kSpeakerId, QStringLiteral("Test speakers"), true}};
}

SyntheticDeviceSet::~SyntheticDeviceSet() {
    // Handles that outlive the set go quiet.
    for (synthetic::Handle* h : std::vector<synthetic::Handle*>(handles_)) {
        h->closeHandle();
        h->detach();
    }
}

QList<DeviceInfo> SyntheticDeviceSet::devices(DeviceKind kind) const {
    const auto it = devices_.find(kind);
    // find, not operator[], so that asking for an unlisted kind returns an empty list without
    // inserting one.
    return it == devices_.end() ? QList<DeviceInfo>{} : it->second;
}

// The kind prefix keeps the same id under two kinds apart in failures_ and held_, e.g. "<kind
// name>/headset".
QString SyntheticDeviceSet::key(DeviceKind kind, const QString& id) { return deviceKindName(kind) + QLatin1Char('/') + id; }

double SyntheticDeviceSet::amplitudeOf(const QString& microphoneId) const {
    // A per-microphone amplitude wins; otherwise the amplitude set for all microphones applies.
    return amplitudes_.value(microphoneId, allAmplitude_);
}

void SyntheticDeviceSet::admit(synthetic::Handle* handle, const QString& wantedId) {
    // choose resolves the wanted id; when nothing of the kind is listed, the handle fails with
    // deviceGoneError on the next turn.
    const std::optional<DeviceInfo> device = choose(handle->kind_, wantedId);
    if (!device) {
        handle->failLater(deviceGoneError());
        return;
    }
    // id_ is set before the hold check, so setOpenHeld and removeDevice can find a waiting handle
    // by its device.
    handle->id_ = device->id;
    if (held_.contains(key(handle->kind_, device->id))) {
        // A held open gets no timer at all; it stays waiting until setOpenHeld releases the
        // device.
        handle->waiting_ = true;
        return;
    }
    settle(handle);
}

void SyntheticDeviceSet::settle(synthetic::Handle* handle) {
    handle->waiting_ = false;
    // The failure is looked up at answer time, so a held open reflects failures set while it
    // waited; an empty name means none.
    const QString failure = failures_.value(key(handle->kind_, handle->id_));
    if (!failure.isEmpty()) handle->failLater({failure, QStringLiteral("synthetic open failure")});
    else handle->answerLater();
}

std::unique_ptr<CameraPreview> SyntheticDeviceSet::openCamera(const QString& id, QVideoSink* sink, QSize size, int fps,
                                                              CameraPreviewEvents events) {
    auto camera = std::make_unique<SyntheticCamera>(this, sink, size, fps, std::move(events));
    // The handle is returned even when its open will fail; the failure arrives only through its
    // event.
    admit(camera.get(), id);
    return camera;
}

std::unique_ptr<MicrophoneMeter> SyntheticDeviceSet::openMicrophone(const QString& id, MicrophoneEvents events) {
    auto microphone = std::make_unique<SyntheticMicrophone>(this, std::move(events));
    admit(microphone.get(), id);
    return microphone;
}

std::unique_ptr<TunePlayback> SyntheticDeviceSet::playCheckTune(const QString& id, TuneEvents events) {
    auto tune = std::make_unique<SyntheticTune>(this, std::move(events));
    admit(tune.get(), id);
    return tune;
}

void SyntheticDeviceSet::addDevice(DeviceKind kind, const DeviceInfo& device) {
    QList<DeviceInfo>& list = devices_[kind];
    // Only a new default clears the other defaults, which keeps at most one default mark.
    if (device.isDefault)
        for (DeviceInfo& d : list) d.isDefault = false;
    auto it = std::find_if(list.begin(), list.end(), [&](const DeviceInfo& d) { return d.id == device.id; });
    // A known id is replaced in place, keeping the list order; the change signal is emitted either
    // way.
    if (it != list.end()) *it = device;
    else list.append(device);
    qCInfo(lcDevices).noquote() << "[devices] synthetic" << deviceKindName(kind) << device.id << "connected";
    Q_EMIT devicesChanged(kind);
}

void SyntheticDeviceSet::removeDevice(DeviceKind kind, const QString& id) {
    QList<DeviceInfo>& list = devices_[kind];
    const auto removed = list.removeIf([&](const DeviceInfo& d) { return d.id == id; });
    // Removing an unlisted id changes nothing and emits no signal.
    if (removed == 0) return;
    for (synthetic::Handle* h : handles_)
        if (h->kind_ == kind && h->id_ == id && !h->done_) h->failLater(deviceGoneError());
    qCInfo(lcDevices).noquote() << "[devices] synthetic" << deviceKindName(kind) << id << "disconnected";
    Q_EMIT devicesChanged(kind);
}

void SyntheticDeviceSet::setOpenFailure(DeviceKind kind, const QString& id, const QString& errorName) {
    // An empty name clears the failure for that device.
    if (errorName.isEmpty()) failures_.remove(key(kind, id));
    else failures_.insert(key(kind, id), errorName);
}

void SyntheticDeviceSet::setOpenHeld(DeviceKind kind, const QString& id, bool held) {
    // Holding affects only opens that come later, because admit checks held_ when a handle
    // arrives.
    if (held) {
        held_.insert(key(kind, id));
        return;
    }
    held_.remove(key(kind, id));
    // Releasing settles every handle still waiting on that device; each then answers on the next
    // turn.
    for (synthetic::Handle* h : std::vector<synthetic::Handle*>(handles_))
        if (h->kind_ == kind && h->id_ == id && h->waiting_ && !h->done_) settle(h);
}

void SyntheticDeviceSet::breakDevice(DeviceKind kind, const QString& id, const QString& errorName) {
    for (synthetic::Handle* h : handles_)
        if (h->kind_ == kind && h->id_ == id && !h->done_) h->failLater({errorName, QStringLiteral("synthetic device failure")});
}

void SyntheticDeviceSet::playTone(double amplitude, const QString& microphoneId) {
    if (microphoneId.isEmpty()) {
        // A tone for every microphone drops the per-microphone settings, so it reaches every
        // microphone, including ones set to silence before.
        allAmplitude_ = amplitude;
        amplitudes_.clear();
    } else {
        amplitudes_.insert(microphoneId, amplitude);
    }
}

void SyntheticDeviceSet::playSilence(const QString& microphoneId) { playTone(0, microphoneId); }

int SyntheticDeviceSet::openCount(DeviceKind kind) const {
    // Counts every handle of the kind that is not done, waiting ones included; a failed handle
    // stops counting at once, although its report comes a turn later.
    return int(std::count_if(handles_.begin(), handles_.end(), [&](const synthetic::Handle* h) {
        return h->kind_ == kind && !h->done_;
    }));
}

} // namespace vl::room
