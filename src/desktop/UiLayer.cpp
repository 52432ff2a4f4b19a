/*
 * Bridges the front end's layout and input to the drawer: create() readies the font before any GL
 * resource, and draw() condenses the live input into one UiDrawState per frame.
 */
#include "desktop/UiLayer.h"

#include <SDL.h>

#include "desktop/TextRenderer.h"

namespace hl {

// drawer_ is built from *text_, so text_ must stay declared first; it is then also destroyed last.
UiLayer::UiLayer(std::unique_ptr<TextRenderer> text) : text_(std::move(text)), drawer_(*text_) {}
// Defined here because the header only forward-declares TextRenderer, and unique_ptr needs the
// complete type to delete it.
UiLayer::~UiLayer() = default;

std::unique_ptr<UiLayer> UiLayer::create(const std::string& fontPath, std::string& error) {
    std::unique_ptr<TextRenderer> text = TextRenderer::create(fontPath, error);
    if (!text) return nullptr;
    std::unique_ptr<UiLayer> layer(new UiLayer(std::move(text)));
    std::string why;
    if (!layer->drawer_.init(why)) {
        error = "cannot set up UI drawing: " + why;
        return nullptr;
    }
    // SDL starts with text input on; the input method should only wake for the name field.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    return layer;
}

void UiLayer::draw(const UiLayout& layout, const ViewInfo& view, const UiInput& input, std::uint32_t editingSince,
                   double frameSpentMs) {
    if (view.drawableWidth <= 0 || view.drawableHeight <= 0) return;
    // The caret is shown for this long, then hidden as long.
    constexpr std::uint32_t kCaretBlinkMs = 530;
    UiDrawState state;
    state.focusedField = input.isEditing() ? input.focusedField() : nullptr;
    state.composition = input.composition();
    state.pressedButton = input.pressedButton();
    state.pointerKnown = input.pointer(state.pointerX, state.pointerY);
    // Unsigned subtraction survives the tick counter's wrap. At 600 ms, 600 / 530 = 1 is odd:
    // hidden; at 1100 ms, 2: shown.
    state.caretVisible = ((SDL_GetTicks() - editingSince) / kCaretBlinkMs) % 2 == 0;
    state.caret = input.caret();
    state.frameSpentMs = frameSpentMs;
    drawer_.draw(layout, view, state);
}

std::size_t UiLayer::rasterCount() const { return text_->rasterCount(); }

}  // namespace hl
