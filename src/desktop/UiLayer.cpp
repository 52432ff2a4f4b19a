#include "desktop/UiLayer.h"

namespace hl {

class UiLayerImpl {};

UiLayer::UiLayer(std::unique_ptr<UiLayerImpl> impl) : impl_(std::move(impl)) {}
UiLayer::~UiLayer() = default;

std::unique_ptr<UiLayer> UiLayer::create(Scene&, const std::string&, std::string& error) {
    error = "text rendering is not built yet";
    return nullptr;
}

bool UiLayer::handleEvent(const SDL_Event&, const ViewInfo&) { return false; }
void UiLayer::draw(const ViewInfo&) {}
bool UiLayer::isEditingText() const { return false; }

}  // namespace hl
