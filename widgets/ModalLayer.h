#pragma once
// The base of every dialog: a full-screen colour layer that takes every touch
// while it is shown, so nothing beneath it reacts. Its listener swallows and
// is ordered with the scene graph, so the dialog's own widgets (its children,
// drawn in front of it) get each touch first, and a dialog added later (in
// front) is served before an earlier one.
//
// A dialog is made by a static create that calls its init and returns it
// auto-released; the caller adds it to the running scene, which owns it from
// then on. close() is the one way a dialog dismisses itself.

#include "engine/LayerColor.h"

namespace btframework {

class ModalLayer : public engine::LayerColor {
public:
    // Half-transparent dark brown: the colour of most dialogs.
    static constexpr engine::Color4B STANDARD_COLOUR{117, 83, 37, 128};

    // An overlay in the standard colour; null when init fails.
    static ModalLayer* create();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    using engine::LayerColor::init;
    // Fills the layer with the colour and installs the touch capture.
    virtual bool init(const engine::Color4B& colour);

    // Removes the dialog from its parent with cleanup. The dialog stays
    // allocated until the end of the frame, so the handler that called close()
    // (and a receiver that closes a dialog which then closes itself) may still
    // return through it safely.
    void close();
};

} // namespace btframework
