/*
 * Implements DeviceSet over Qt Multimedia. QtDeviceSet turns QMediaDevices list changes into
 * devicesChanged, and opens three handles: QtCamera, QtMicrophone and QtTune. Each handle builds
 * its Qt objects in its constructor but starts them, and sends every event, through its Delivery,
 * so no callback runs before the caller holds the handle. Each handle also watches devicesChanged
 * for its own kind and fails when its id leaves the list. fail and close stop the Delivery, so a
 * handle reports at most one failure and nothing after it.
 */
#include "room/devices/qt_device_set.h"

#include "room/devices/check_tune.h"
#include "room/devices/device_choice.h"
#include "room/devices/device_log.h"
#include "room/devices/level_meter.h"
#include "room/devices/qt_device_errors.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QIODevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QVideoSink>
#include <cstdlib>
#include <limits>

namespace vl::room {
namespace {

// Qt ids are byte arrays; keeping them as UTF-8 strings lets them compare with DeviceInfo ids.
QString idOf(const QByteArray& id) { return QString::fromUtf8(id); }

QList<DeviceInfo> listOf(const QList<QAudioDevice>& devices) {
    QList<DeviceInfo> out;
    for (const QAudioDevice& d : devices) out.append({idOf(d.id()), d.description(), d.isDefault()});
    return out;
}

std::optional<QAudioDevice> audioDevice(const QList<QAudioDevice>& devices, const QString& id) {
    for (const QAudioDevice& d : devices)
        if (idOf(d.id()) == id) return d;
    return std::nullopt;
}

std::optional<QCameraDevice> cameraDevice(const QString& id) {
    // Queries the live list on every call, so it also tells whether a camera is still present.
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (idOf(d.id()) == id) return d;
    return std::nullopt;
}

// The format whose size is nearest to `size` (by pixel count), preferring one that reaches `fps`.
QCameraFormat nearestFormat(const QList<QCameraFormat>& formats, QSize size, int fps) {
    // Stays a null format when the list is empty; the caller checks isNull.
    QCameraFormat best;
    // Starting at the maximum means the first format always becomes the best so far.
    qint64 bestScore = std::numeric_limits<qint64>::max();
    const qint64 want = qint64(size.width()) * size.height();
    for (const QCameraFormat& f : formats) {
        const QSize r = f.resolution();
        // Asking for 1280×720 (921600 px): 640×480 scores 614400 and 1920×1080 scores 1152000. If
        // the 640×480 tops out below fps, it gains 921600 to reach 1536000, and the larger format
        // wins.
        qint64 score = std::llabs(qint64(r.width()) * r.height() - want);
        if (f.maxFrameRate() < float(fps)) score += want; // too slow counts as far
        // Strictly less, so among equal scores the earlier format in Qt's list is kept.
        if (score < bestScore) {
            bestScore = score;
            best = f;
        }
    }
    return best;
}

// Format of the meter: mono 16-bit at the device's own rate when it offers it.
QAudioFormat meterFormat(const QAudioDevice& device) {
    QAudioFormat f = device.preferredFormat();
    QAudioFormat mono = f;
    mono.setChannelCount(1);
    mono.setSampleFormat(QAudioFormat::Int16);
    // Falls back to the whole preferred format, which then also shapes the LevelMeter built from
    // it.
    return device.isFormatSupported(mono) ? mono : f;
}

QAudioFormat tuneFormat(const QAudioDevice& device) {
    QAudioFormat f;
    f.setSampleRate(48'000);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    // When 48 kHz mono 16-bit is refused, the preferred format's sample rate drives the rendered
    // tune.
    return device.isFormatSupported(f) ? f : device.preferredFormat();
}

// Every handle's events go out from the event loop, never from inside a call into Qt Multimedia,
// so a handle may be destroyed from inside any of them. Dropping `context` cancels what is queued.
struct Delivery {
    // Serves as the receiver context of every connection a handle makes. Qt drops a connection
    // when its receiver is destroyed, so resetting this object cuts all of them.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    bool done = false;

    template <typename F>
    void later(F f) {
        // A zero-delay single shot runs on a later pass of the event loop; after stop() nothing
        // more is queued.
        if (context) QTimer::singleShot(0, context.get(), std::move(f));
    }
    void stop() {
        // Handles test done to ignore Qt callbacks that are already running when the handle
        // closes.
        done = true;
        context.reset();
    }
};

class QtCamera final : public CameraPreview {
public:
    QtCamera(DeviceSet& set, const QString& id, QVideoSink* sink, QSize size, int fps, CameraPreviewEvents events)
        : events_(std::move(events)), id_(id) {
        const std::optional<QCameraDevice> device = cameraDevice(id);
        if (!device) {
            // Other members stay null, which close() and the queued fail() both handle.
            delivery_.later([this] { fail(deviceGoneError()); });
            return;
        }
        if (!sink) {
            // Without a caller's sink the handle owns one, so the session still produces frames to
            // detect the first one.
            ownSink_ = std::make_unique<QVideoSink>();
            sink = ownSink_.get();
        }
        camera_ = std::make_unique<QCamera>(*device);
        const QCameraFormat format = nearestFormat(device->videoFormats(), size, fps);
        // A null format means the device listed none, and the camera keeps its own default.
        if (!format.isNull()) camera_->setCameraFormat(format);
        session_ = std::make_unique<QMediaCaptureSession>();
        session_->setCamera(camera_.get());
        session_->setVideoSink(sink);
        QObject* context = delivery_.context.get();
        // Frames may come from a capture thread: the connection then queues to this thread.
        firstFrame_ = QObject::connect(sink, &QVideoSink::videoFrameChanged, context, [this] {
            // Frames already queued before the disconnect still arrive, and this flag drops them.
            if (sawFrame_) return;
            sawFrame_ = true;
            QObject::disconnect(firstFrame_);
            delivery_.later([this] {
                if (auto first = events_.firstFrame) first();
            });
        });
        QObject::connect(camera_.get(), &QCamera::errorOccurred, context,
                         [this](QCamera::Error error, const QString& message) {
                             delivery_.later([this, error, message] {
                                 // Listing is checked when the event is delivered, not when Qt
                                 // raised it.
                                 const auto name = cameraErrorName(error, message, cameraDevice(id_).has_value());
                                 // NoError yields no name and is ignored.
                                 if (name) fail({*name, message});
                             });
                         });
        QObject::connect(&set, &DeviceSet::devicesChanged, context, [this](DeviceKind kind) {
            if (kind != DeviceKind::Camera) return;
            delivery_.later([this] {
                // Any camera list change re-checks this id, so other cameras coming or going leave
                // this one running.
                if (!cameraDevice(id_)) fail(deviceGoneError());
            });
        });
        // The camera starts from the loop, after the caller has the handle and its events are in
        // place.
        delivery_.later([this] { camera_->start(); });
    }
    // Dropping the handle stops the device and cancels anything still queued.
    ~QtCamera() override { close(); }

    QString deviceId() const override { return id_; }
    void close() override {
        // Stopping delivery first cuts the connections, so whatever camera_->stop() emits reaches
        // no handler.
        delivery_.stop();
        if (camera_) camera_->stop();
    }

private:
    // close() runs before the callback, so the handle is already stopped if the callback destroys
    // it or opens another.
    void fail(const DeviceError& error) {
        if (delivery_.done) return;
        close();
        if (auto failed = events_.failed) failed(error);
    }

    CameraPreviewEvents events_;
    QString id_;
    std::unique_ptr<QVideoSink> ownSink_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    QMetaObject::Connection firstFrame_;
    bool sawFrame_ = false;
    Delivery delivery_; // last: dropped first, before what its connections use
};

// The meter's end of the audio input: Qt writes the sound here and the levels come out.
class MeterDevice final : public QIODevice {
public:
    MeterDevice(const QAudioFormat& format, std::function<void(double)> onLevel)
        : meter_(format), onLevel_(std::move(onLevel)) {}
    void restartWindow() { meter_.reset(); }

protected:
    // The meter only receives data, so any read is refused.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Runs inside the audio source's write, and onLevel_ is handed to the meter to report
        // levels through.
        meter_.push(data, size, onLevel_);
        // Every byte is reported as taken.
        return size;
    }

private:
    LevelMeter meter_;
    std::function<void(double)> onLevel_;
};

class QtMicrophone final : public MicrophoneMeter {
public:
    QtMicrophone(DeviceSet& set, const QString& id, MicrophoneEvents events) : events_(std::move(events)), id_(id) {
        const std::optional<QAudioDevice> device = audioDevice(QMediaDevices::audioInputs(), id);
        if (!device) {
            delivery_.later([this] { fail(deviceGoneError()); });
            return;
        }
        const QAudioFormat format = meterFormat(*device);
        // The callback reaches levelHeard() from inside audio writes, which is why levels are
        // queued there.
        meter_ = std::make_unique<MeterDevice>(format, [this](double level) { levelHeard(level); });
        // The meter must be open for writing before the source writes into it.
        meter_->open(QIODevice::WriteOnly);
        source_ = std::make_unique<QAudioSource>(*device, format);
        QObject* context = delivery_.context.get();
        QObject::connect(source_.get(), &QAudioSource::stateChanged, context, [this](QAudio::State state) {
            delivery_.later([this, state] { stateChanged(state); });
        });
        QObject::connect(&set, &DeviceSet::devicesChanged, context, [this](DeviceKind kind) {
            if (kind != DeviceKind::Microphone) return;
            delivery_.later([this] {
                if (!audioDevice(QMediaDevices::audioInputs(), id_)) fail(deviceGoneError());
            });
        });
        delivery_.later([this] {
            // The source writes captured sound into the meter device.
            source_->start(meter_.get());
            // A start refused at once reports no state change.
            if (source_->error() != QAudio::NoError) stateChanged(QAudio::StoppedState);
        });
    }
    ~QtMicrophone() override { close(); }

    QString deviceId() const override { return id_; }
    void setMuted(bool muted) override {
        // Remembered even without a source or after close, so levelHeard() drops levels while
        // muted.
        muted_ = muted;
        if (!source_ || delivery_.done) return;
        if (muted) source_->suspend();
        else source_->resume();
        // Resetting the window keeps sound from before the switch out of the next level.
        meter_->restartWindow();
    }
    void close() override {
        delivery_.stop();
        if (source_) source_->stop();
    }

private:
    void stateChanged(QAudio::State state) {
        if (delivery_.done) return;
        if (state == QAudio::StoppedState) {
            // A stop with NoError gives no name, so an ordinary stop is not a failure; listing
            // decides between busy and gone.
            const auto name = audioErrorName(source_->error(), audioDevice(QMediaDevices::audioInputs(), id_).has_value());
            // The message carries Qt's numeric error code, since audio errors have no text.
            if (name) fail({*name, QStringLiteral("audio input error %1").arg(int(source_->error()))});
            return;
        }
        // The first Active or Idle state counts as opened, and only once.
        if (opened_ || (state != QAudio::ActiveState && state != QAudio::IdleState)) return;
        opened_ = true;
        if (auto opened = events_.opened) opened();
    }
    // Called from inside the audio input's write: only the latest level goes out, from the loop.
    void levelHeard(double level) {
        if (muted_ || delivery_.done) return;
        // Levels are coalesced. Three writes before the loop runs queue one event, and it carries
        // the third level.
        latest_ = level;
        if (levelQueued_) return;
        levelQueued_ = true;
        delivery_.later([this] {
            levelQueued_ = false;
            // levelQueued_ is cleared first, so a level heard during the callback queues a fresh
            // event.
            if (auto onLevel = events_.level) onLevel(latest_);
        });
    }
    void fail(const DeviceError& error) {
        if (delivery_.done) return;
        close();
        if (auto failed = events_.failed) failed(error);
    }

    MicrophoneEvents events_;
    QString id_;
    std::unique_ptr<MeterDevice> meter_;
    std::unique_ptr<QAudioSource> source_;
    double latest_ = 0;
    bool levelQueued_ = false;
    bool opened_ = false;
    bool muted_ = false;
    Delivery delivery_;
};

class QtTune final : public TunePlayback {
public:
    QtTune(DeviceSet& set, const QString& id, TuneEvents events) : events_(std::move(events)), id_(id) {
        const std::optional<QAudioDevice> device = audioDevice(QMediaDevices::audioOutputs(), id);
        if (!device) {
            delivery_.later([this] { fail(deviceGoneError()); });
            return;
        }
        const QAudioFormat format = tuneFormat(*device);
        // The tune is rendered at the device's rate; an empty result means no usable sample format
        // and is reported from the loop.
        pcm_ = encodePcm(renderCheckTune(format.sampleRate()), format);
        // pcm_ is declared before buffer_ and buffer_ before sink_, so each is destroyed after
        // what reads from it.
        buffer_.setBuffer(&pcm_);
        buffer_.open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(*device, format);
        QObject* context = delivery_.context.get();
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, context, [this](QAudio::State state) {
            delivery_.later([this, state] { stateChanged(state); });
        });
        QObject::connect(&set, &DeviceSet::devicesChanged, context, [this](DeviceKind kind) {
            if (kind != DeviceKind::Speaker) return;
            delivery_.later([this] {
                if (!audioDevice(QMediaDevices::audioOutputs(), id_)) fail(deviceGoneError());
            });
        });
        delivery_.later([this] {
            // Checked in the loop rather than the constructor, so this failure also arrives after
            // the caller has the handle.
            if (pcm_.isEmpty()) {
                fail({QStringLiteral("NotSupportedError"), QStringLiteral("no sample format to play the tune in")});
                return;
            }
            sink_->start(&buffer_);
            // As with the microphone, a start refused at once emits no state change, so a stop is
            // fed in by hand.
            if (sink_->error() != QAudio::NoError) stateChanged(QAudio::StoppedState);
        });
    }
    ~QtTune() override { close(); }

    QString deviceId() const override { return id_; }
    void close() override {
        delivery_.stop();
        if (sink_) sink_->stop();
    }

private:
    void stateChanged(QAudio::State state) {
        if (delivery_.done) return;
        if (state == QAudio::StoppedState) {
            const auto name = audioErrorName(sink_->error(), audioDevice(QMediaDevices::audioOutputs(), id_).has_value());
            if (name) fail({*name, QStringLiteral("audio output error %1").arg(int(sink_->error()))});
            return;
        }
        // Started is reported on the first Active state, which is when the speaker check begins
        // asking.
        if (state == QAudio::ActiveState && !started_) {
            started_ = true;
            if (auto started = events_.started) started();
            return;
        }
        // Idle before the tune started is ignored; after it, the buffer has run out, so the handle
        // closes before reporting finished.
        if (state == QAudio::IdleState && started_) { // the whole tune went out
            close();
            if (auto finished = events_.finished) finished();
        }
    }
    void fail(const DeviceError& error) {
        if (delivery_.done) return;
        close();
        if (auto failed = events_.failed) failed(error);
    }

    TuneEvents events_;
    QString id_;
    QByteArray pcm_;
    QBuffer buffer_;
    std::unique_ptr<QAudioSink> sink_;
    bool started_ = false;
    Delivery delivery_;
};

} // namespace

// media_ is a child of this set, and each of its three list signals is forwarded tagged with its
// kind.
QtDeviceSet::QtDeviceSet(QObject* parent) : DeviceSet(parent), media_(new QMediaDevices(this)) {
    connect(media_, &QMediaDevices::videoInputsChanged, this, [this] { Q_EMIT devicesChanged(DeviceKind::Camera); });
    connect(media_, &QMediaDevices::audioInputsChanged, this, [this] { Q_EMIT devicesChanged(DeviceKind::Microphone); });
    connect(media_, &QMediaDevices::audioOutputsChanged, this, [this] { Q_EMIT devicesChanged(DeviceKind::Speaker); });
}

QtDeviceSet::~QtDeviceSet() = default;

QList<DeviceInfo> QtDeviceSet::devices(DeviceKind kind) const {
    switch (kind) {
    case DeviceKind::Camera: {
        QList<DeviceInfo> out;
        // Cameras are listed inline because QCameraDevice is a different type from the audio
        // devices listOf takes.
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) out.append({idOf(d.id()), d.description(), d.isDefault()});
        return out;
    }
    case DeviceKind::Microphone: return listOf(QMediaDevices::audioInputs());
    case DeviceKind::Speaker: return listOf(QMediaDevices::audioOutputs());
    }
    // A kind outside the enum lists nothing.
    return {};
}

std::unique_ptr<CameraPreview> QtDeviceSet::openCamera(const QString& id, QVideoSink* sink, QSize size, int fps,
                                                       CameraPreviewEvents events) {
    // When choose gives nothing, the handle is still made with an empty id, so the caller always
    // gets a handle and hears the outcome through its events.
    const std::optional<DeviceInfo> device = choose(DeviceKind::Camera, id);
    return std::make_unique<QtCamera>(*this, device ? device->id : QString(), sink, size, fps, std::move(events));
}

std::unique_ptr<MicrophoneMeter> QtDeviceSet::openMicrophone(const QString& id, MicrophoneEvents events) {
    const std::optional<DeviceInfo> device = choose(DeviceKind::Microphone, id);
    return std::make_unique<QtMicrophone>(*this, device ? device->id : QString(), std::move(events));
}

std::unique_ptr<TunePlayback> QtDeviceSet::playCheckTune(const QString& id, TuneEvents events) {
    const std::optional<DeviceInfo> device = choose(DeviceKind::Speaker, id);
    return std::make_unique<QtTune>(*this, device ? device->id : QString(), std::move(events));
}

} // namespace vl::room
