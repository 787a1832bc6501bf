#pragma once
// A message, an optional title and a row of standard buttons over the
// standard overlay. The low four bits of the flags choose the buttons (left
// to right); the higher bits are accepted and ignored:
//   0 OK; 1 OK, Cancel; 2 Abort, Retry, Ignore; 3 Yes, No, Cancel; 4 Yes, No;
//   5 Retry, Cancel; 6-15 none (only the owner's close() removes the box).
// A confirmation is flags 0x24 (Yes, No). The released button's
// MessageBoxResult goes to the delegate; the box closes unless the delegate
// answers false (a null delegate: every button closes it).
//
//   scene->addChild(MessageBox::create(text, title, 0x24, this));

#include <cstdint>
#include <string>

#include "engine/ui/Widget.h"
#include "widgets/MessageBoxDelegate.h"
#include "widgets/ModalLayer.h"

namespace engine {
class Layer;
} // namespace engine

namespace btframework {

class MessageBox : public ModalLayer {
public:
    // Button sets (flags AND 0xF).
    static constexpr uint32_t OK = 0;
    static constexpr uint32_t OK_CANCEL = 1;
    static constexpr uint32_t ABORT_RETRY_IGNORE = 2;
    static constexpr uint32_t YES_NO_CANCEL = 3;
    static constexpr uint32_t YES_NO = 4;
    static constexpr uint32_t RETRY_CANCEL = 5;

    static MessageBox* create(std::string message, std::string title, uint32_t flags, MessageBoxDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(const std::string& message, const std::string& title, uint32_t flags,
                      MessageBoxDelegate* delegate);

    // Builds the button row of the flags along the panel's bottom.
    void createButtons(uint32_t flags, engine::Layer* panel, float s);
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

private:
    MessageBoxDelegate* delegate = nullptr;
};

} // namespace btframework
