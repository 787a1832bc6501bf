#pragma once
// Static senders of the picture events. Each posts its event through the
// engine's event dispatcher with a std::string* to the path as the data,
// valid only during the dispatch.

#include <string>

namespace btframework {

class EventListenerSendSelectedSprite {
public:
    static constexpr const char* EVENT_SELECTED_PICTURE = "EVENT_SELECTED_PICTURE";
    static constexpr const char* EVENT_EDITOR_ADD_PICTURE = "EVENT_EDITOR_ADD_PICTURE";

    // Posts "EVENT_SELECTED_PICTURE".
    static void sendImageData(std::string path);
    // Posts "EVENT_EDITOR_ADD_PICTURE".
    static void sendEditorAddData(std::string path);
};

} // namespace btframework
