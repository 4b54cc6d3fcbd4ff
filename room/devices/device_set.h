#pragma once
// The teacher's own devices: cameras, microphones and speakers, what the device check previews
// and the room publishes. Screens and the room reach the platform's devices only through this
// interface; QtDeviceSet is the real one, SyntheticDeviceSet the one for tests and demos.
//
// Everything happens on the thread that owns the set. An open answers through its events, always
// later than the call that opened it, and never after its handle was closed or destroyed. A
// handle may be destroyed from inside one of its own events.
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QVideoSink;

namespace vl::room {

enum class DeviceKind { Camera, Microphone, Speaker };

struct DeviceInfo {
    QString id;
    QString name; // as the platform names it; may be empty
    bool isDefault = false;

    bool operator==(const DeviceInfo&) const = default;
};

// A device that could not be opened or stopped working, by the platform's error name
// ("NotAllowedError", "NotFoundError", "NotReadableError", …; see media_problem.h).
struct DeviceError {
    QString name;
    QString message; // for logs

    bool operator==(const DeviceError&) const = default;
};

// The error of a device that is gone (unplugged, or never there).
DeviceError deviceGoneError();

struct CameraPreviewEvents {
    // The first frame reached the preview.
    std::function<void()> firstFrame;
    // The camera could not be opened, or stopped while open (a camera that went away fails with
    // NotFoundError). Nothing follows.
    std::function<void(const DeviceError& error)> failed;
};

// An open camera drawing into a preview. Destroying it (or close()) stops the camera.
class CameraPreview {
public:
    virtual ~CameraPreview() = default;
    // The camera actually opened (the chosen one, or the default when the chosen one is gone).
    virtual QString deviceId() const = 0;
    virtual void close() = 0;
};

struct MicrophoneEvents {
    std::function<void()> opened;
    // The input level, 0..1, about 20 times a second while open and not muted.
    std::function<void(double level)> level;
    // As for cameras: could not open, or stopped while open. Nothing follows.
    std::function<void(const DeviceError& error)> failed;
};

// An open microphone feeding a level meter.
class MicrophoneMeter {
public:
    virtual ~MicrophoneMeter() = default;
    virtual QString deviceId() const = 0;
    // A muted meter keeps the device open (a quick switch back on) and reports no levels.
    virtual void setMuted(bool muted) = 0;
    virtual void close() = 0;
};

struct TuneEvents {
    std::function<void()> started;
    std::function<void()> finished;
    std::function<void(const DeviceError& error)> failed;
};

// The speaker check's tune playing on one output.
class TunePlayback {
public:
    virtual ~TunePlayback() = default;
    virtual QString deviceId() const = 0;
    // Stops the tune.
    virtual void close() = 0;
};

class DeviceSet : public QObject {
    Q_OBJECT
public:
    ~DeviceSet() override;

    // The devices of one kind, in the platform's order.
    virtual QList<DeviceInfo> devices(DeviceKind kind) const = 0;

    // The platform's default device of a kind (the first one when none is marked); none when the
    // list is empty.
    std::optional<DeviceInfo> defaultDevice(DeviceKind kind) const;
    // The device with this id; an empty id, or one that no longer exists, gives the default (a
    // vanished id is logged once). None when there is no device of this kind.
    std::optional<DeviceInfo> choose(DeviceKind kind, const QString& id);

    // Opens the camera `id` (chosen as by choose()) at about `size` and at most `fps` frames a
    // second into `sink` (which may be null, or destroyed while the preview runs).
    virtual std::unique_ptr<CameraPreview> openCamera(const QString& id, QVideoSink* sink, QSize size, int fps,
                                                      CameraPreviewEvents events) = 0;
    virtual std::unique_ptr<MicrophoneMeter> openMicrophone(const QString& id, MicrophoneEvents events) = 0;
    // Plays the speaker check's tune on the output `id` (chosen as by choose()).
    virtual std::unique_ptr<TunePlayback> playCheckTune(const QString& id, TuneEvents events) = 0;

Q_SIGNALS:
    // Devices of this kind appeared or went away.
    void devicesChanged(vl::room::DeviceKind kind);

protected:
    explicit DeviceSet(QObject* parent = nullptr);

private:
    QSet<QString> loggedFallbacks_;
};

QString deviceKindName(DeviceKind kind);

} // namespace vl::room
