/*
 * Registers the frame's screens by name, each with its QML file from the Frame module's resources.
 * Builds without VELINORA_RELEASE_BUILD also add the gallery and two preview screens. Their model
 * factories show a build that throws and a model made on the window's bridge.
 */
#include "app/frame/frame_screens.h"

#include "app/frame/screen_registry.h"
#include "app/frame/window_preview.h"

#include <stdexcept>

namespace vl::frame {
namespace {

QUrl screenFile(const char* name) {
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/Frame/qml/%1.qml").arg(QLatin1String(name)));
}

} // namespace

void registerFrameScreens(ScreenRegistry& registry) {
    registry.add({QStringLiteral("boot"), screenFile("BootScreen")});
    registry.add({QStringLiteral("bootError"), screenFile("BootErrorScreen")});
    registry.add({QStringLiteral("notFound"), screenFile("NotFoundScreen")});
    registry.add({QStringLiteral("notBuilt"), screenFile("NotBuiltScreen")});
    registry.add({QStringLiteral("quizGate"), screenFile("QuizGateScreen")});
#ifndef VELINORA_RELEASE_BUILD
    registry.add({QStringLiteral("gallery"), screenFile("GalleryRoute")});
    // A screen whose model fails while it is built, to show the crash screen.
    registry.add({QStringLiteral("crashPreview"), screenFile("NotBuiltScreen"),
                  [](const ScreenRequest&, QObject*) -> QObject* {
                      throw std::runtime_error("the crash preview failed on purpose");
                  }});
    registry.add({QStringLiteral("windowPreview"), screenFile("WindowPreviewScreen"),
                  [](const ScreenRequest& request, QObject* parent) -> QObject* {
                      return new WindowPreviewModel(request.services.bridge, parent);
                  }});
#endif
}

} // namespace vl::frame
