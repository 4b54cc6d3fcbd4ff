#pragma once
// Devices made up in software, for tests, demos and the automation of the client on machines
// without a camera or a microphone: a test-card camera, microphones that hear a tone or silence on
// command, and speakers that note every tune they play. Plain calls drive it: devices appear and
// go away (hot-plug), opens fail with a given error name or wait without answering, and open
// devices break.
//
// Time comes from the injected timers: opens answer on a 0 ms timer, cameras deliver frames at
// their rate, microphones a level every 50 ms, a tune ends after its two seconds.
#include "common/timer.h"
#include "room/devices/device_set.h"

#include <QHash>
#include <QList>
#include <map>
#include <vector>

namespace vl::room {

namespace synthetic {
class Handle;
}

class SyntheticDeviceSet final : public DeviceSet {
    Q_OBJECT
public:
    static inline const QString kCameraId = QStringLiteral("synthetic-camera");
    static inline const QString kMicrophoneId = QStringLiteral("synthetic-microphone");
    static inline const QString kSpeakerId = QStringLiteral("synthetic-speaker");

    // Starts with one default camera, microphone and speaker, and silence.
    explicit SyntheticDeviceSet(TimerFactory& timers, QObject* parent = nullptr);
    ~SyntheticDeviceSet() override;

    QList<DeviceInfo> devices(DeviceKind kind) const override;
    std::unique_ptr<CameraPreview> openCamera(const QString& id, QVideoSink* sink, QSize size, int fps,
                                              CameraPreviewEvents events) override;
    std::unique_ptr<MicrophoneMeter> openMicrophone(const QString& id, MicrophoneEvents events) override;
    std::unique_ptr<TunePlayback> playCheckTune(const QString& id, TuneEvents events) override;

    // --- Control -------------------------------------------------------------------------------
    // A device appears (or, with a known id, changes). A new default takes the mark from the old one.
    void addDevice(DeviceKind kind, const DeviceInfo& device);
    // A device goes away: everything open on it fails with NotFoundError.
    void removeDevice(DeviceKind kind, const QString& id);
    // Opens of this device fail with `errorName` until called again with an empty name.
    void setOpenFailure(DeviceKind kind, const QString& id, const QString& errorName);
    // Opens of this device give no answer while held (a permission prompt nobody answers); letting
    // go answers the waiting ones.
    void setOpenHeld(DeviceKind kind, const QString& id, bool held);
    // Everything open on this device stops with `errorName`; the device stays listed.
    void breakDevice(DeviceKind kind, const QString& id, const QString& errorName);
    // The microphone `id` (every microphone when empty) hears a sine of this peak amplitude (0..1),
    // or silence.
    void playTone(double amplitude, const QString& microphoneId = {});
    void playSilence(const QString& microphoneId = {});

    // --- What happened ---------------------------------------------------------------------------
    struct PlayedTune {
        QString deviceId;
        qint64 lengthMs = 0;
        bool completed = false; // played to its end, not stopped early

        bool operator==(const PlayedTune&) const = default;
    };
    const QList<PlayedTune>& playedTunes() const { return played_; }
    // Handles of this kind open now (answered or waiting).
    int openCount(DeviceKind kind) const;
    // Frames every camera has delivered.
    qint64 framesDelivered() const { return frames_; }

private:
    friend class synthetic::Handle;
    friend class SyntheticCamera;
    friend class SyntheticMicrophone;
    friend class SyntheticTune;

    static QString key(DeviceKind kind, const QString& id);
    double amplitudeOf(const QString& microphoneId) const;
    // Answers a new handle's open: at once when possible, else when released.
    void admit(synthetic::Handle* handle, const QString& wantedId);
    void settle(synthetic::Handle* handle);

    TimerFactory& timers_;
    std::map<DeviceKind, QList<DeviceInfo>> devices_;
    QHash<QString, QString> failures_;
    QSet<QString> held_;
    double allAmplitude_ = 0;
    QHash<QString, double> amplitudes_;
    std::vector<synthetic::Handle*> handles_;
    QList<PlayedTune> played_;
    qint64 frames_ = 0;
};

} // namespace vl::room
