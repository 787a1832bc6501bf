#pragma once
// Link state of a device link, as the host reports it and as the link keeps it.

namespace btframework {

enum BTStatus : int {
    DISCONNECTED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
    OTHER = 3,
};

} // namespace btframework
