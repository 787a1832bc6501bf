#pragma once
// Orientation lock requests passed to the host.

namespace btframework {

enum LockRotation : int {
    LOCK_NONE = 0,
    LOCK_PORTRAIT = 1,
    LOCK_LANDSCAPE = 2,
};

} // namespace btframework
