#pragma once
// The machine's real devices through Qt Multimedia: the lists and their changes from
// QMediaDevices, camera previews through QCamera and QMediaCaptureSession into a QVideoSink, the
// meter through QAudioSource (pull mode into a level meter) and the tune through QAudioSink.
// A camera runs the format nearest to the size asked for, at that format's rate.
#include "room/devices/device_set.h"

class QMediaDevices;

namespace vl::room {

class QtDeviceSet final : public DeviceSet {
    Q_OBJECT
public:
    explicit QtDeviceSet(QObject* parent = nullptr);
    ~QtDeviceSet() override;

    QList<DeviceInfo> devices(DeviceKind kind) const override;
    std::unique_ptr<CameraPreview> openCamera(const QString& id, QVideoSink* sink, QSize size, int fps,
                                              CameraPreviewEvents events) override;
    std::unique_ptr<MicrophoneMeter> openMicrophone(const QString& id, MicrophoneEvents events) override;
    std::unique_ptr<TunePlayback> playCheckTune(const QString& id, TuneEvents events) override;

private:
    QMediaDevices* media_;
};

} // namespace vl::room
