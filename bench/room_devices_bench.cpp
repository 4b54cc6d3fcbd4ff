// The synthetic devices that stand in for a camera and a microphone: how long a preview takes to
// show its first frame and its first level on real timers, and what one frame of a 30 fps preview
// costs the UI thread (drawn into a QVideoSink, as the preview shows it).
#include "common/testing/fake_time.h"
#include "common/timer.h"
#include "room/devices/synthetic_device_set.h"
#include "room/devices/test_card.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QVideoSink>
#include <benchmark/benchmark.h>

namespace {

using vl::room::CameraPreviewEvents;
using vl::room::MicrophoneEvents;
using vl::room::SyntheticDeviceSet;

// Opening the camera (640 × 360, 30 fps) and the microphone together, on the event loop's own
// timers, until the preview has its first frame and the meter its first level. Goal: 300 ms.
void BM_OpenCameraAndMicrophoneToFirstFrameAndLevel(benchmark::State& state) {
    SyntheticDeviceSet devices(vl::QtTimerFactory::instance());
    devices.playTone(0.3);
    QVideoSink sink;
    double firstFrameMs = 0, firstLevelMs = 0;
    for (auto _ : state) {
        bool frame = false, level = false;
        QElapsedTimer clock;
        clock.start();
        CameraPreviewEvents cam;
        cam.firstFrame = [&] {
            frame = true;
            firstFrameMs += double(clock.nsecsElapsed()) / 1e6;
        };
        MicrophoneEvents mic;
        mic.level = [&](double) {
            if (level) return;
            level = true;
            firstLevelMs += double(clock.nsecsElapsed()) / 1e6;
        };
        auto camera = devices.openCamera({}, &sink, QSize(640, 360), 30, cam);
        auto meter = devices.openMicrophone({}, mic);
        while (!(frame && level) && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!(frame && level)) state.SkipWithError("no first frame or level within 2 s");
    }
    state.counters["firstFrame_ms"] = firstFrameMs / double(state.iterations());
    state.counters["firstLevel_ms"] = firstLevelMs / double(state.iterations());
}
BENCHMARK(BM_OpenCameraAndMicrophoneToFirstFrameAndLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of a running 30 fps preview, as the camera's timer makes it: the test card copied,
// its bar painted and the frame handed to the sink. Goal: 2 ms.
void BM_PreviewFrame(benchmark::State& state) {
    vl::testing::FakeTime time;
    SyntheticDeviceSet devices(time);
    QVideoSink sink;
    qint64 shown = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&] { ++shown; });
    auto camera = devices.openCamera({}, &sink, QSize(int(state.range(0)), int(state.range(1))), 30, {});
    time.advance(0);
    for (auto _ : state) time.advance(33); // exactly one frame
    if (shown != qint64(state.iterations()) + 1) state.SkipWithError("not one frame per step");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreviewFrame)->Args({640, 360})->Args({1280, 720})->Unit(benchmark::kMicrosecond);

// Making the frame alone (no sink).
void BM_TestCardFrame(benchmark::State& state) {
    const vl::room::TestCard card(QSize(640, 360));
    qint64 i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(card.frame(i++));
}
BENCHMARK(BM_TestCardFrame)->Unit(benchmark::kMicrosecond);

// One level of the synthetic microphone (50 ms of sound through the meter).
void BM_MicrophoneLevel(benchmark::State& state) {
    vl::testing::FakeTime time;
    SyntheticDeviceSet devices(time);
    devices.playTone(0.3);
    qint64 levels = 0;
    auto meter = devices.openMicrophone({}, {nullptr, [&](double) { ++levels; }, nullptr});
    time.advance(0);
    for (auto _ : state) time.advance(50);
    if (levels != qint64(state.iterations())) state.SkipWithError("not one level per step");
}
BENCHMARK(BM_MicrophoneLevel)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
