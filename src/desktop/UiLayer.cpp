#include "desktop/UiLayer.h"

#include <cstdint>

#include "desktop/TextRenderer.h"
#include "frontend/UiInput.h"
#include "render/UiDrawer.h"
#include "render/UiLayout.h"

namespace hl {

namespace {
// The caret is shown for this long, then hidden as long.
constexpr std::uint32_t kCaretBlinkMs = 530;
}  // namespace

class UiLayerImpl {
public:
    UiLayerImpl(Scene& scene, std::unique_ptr<TextRenderer> text)
        : scene_(scene), text_(std::move(text)), drawer_(*text_), input_(scene, layout_) {}

    bool init(std::string& error) { return drawer_.init(error); }
    bool handleEvent(const SDL_Event& event, const ViewInfo& view) { return input_.handleEvent(event, view); }
    bool isEditing() const { return input_.isEditing(); }
    std::size_t rasterCount() const { return text_->rasterCount(); }
    void draw(const ViewInfo& view);

private:
    Scene& scene_;
    std::unique_ptr<TextRenderer> text_;
    UiDrawer drawer_;
    UiLayout layout_;
    UiInput input_;
};

void UiLayerImpl::draw(const ViewInfo& view) {
    if (view.drawableWidth <= 0 || view.drawableHeight <= 0) return;
    layout_.build(scene_, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
    input_.validate(layout_);
    UiDrawState state;
    state.focusedField = input_.isEditing() ? input_.focusedField() : nullptr;
    state.composition = input_.composition();
    state.pressedButton = input_.pressedButton();
    state.pointerKnown = input_.pointer(state.pointerX, state.pointerY);
    state.caretVisible = ((SDL_GetTicks() - input_.focusTicks()) / kCaretBlinkMs) % 2 == 0;
    drawer_.draw(layout_, view, state);
}

UiLayer::UiLayer(std::unique_ptr<UiLayerImpl> impl) : impl_(std::move(impl)) {}
UiLayer::~UiLayer() = default;

std::unique_ptr<UiLayer> UiLayer::create(Scene& scene, const std::string& fontPath, std::string& error) {
    std::unique_ptr<TextRenderer> text = TextRenderer::create(fontPath, error);
    if (!text) return nullptr;
    auto impl = std::make_unique<UiLayerImpl>(scene, std::move(text));
    std::string why;
    if (!impl->init(why)) {
        error = "cannot set up UI drawing: " + why;
        return nullptr;
    }
    // SDL starts with text input on; the input method should only wake for the name field.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    return std::unique_ptr<UiLayer>(new UiLayer(std::move(impl)));
}

bool UiLayer::handleEvent(const SDL_Event& event, const ViewInfo& view) { return impl_->handleEvent(event, view); }
void UiLayer::draw(const ViewInfo& view) { impl_->draw(view); }
bool UiLayer::isEditingText() const { return impl_->isEditing(); }
std::size_t UiLayer::rasterCount() const { return impl_->rasterCount(); }

}  // namespace hl
