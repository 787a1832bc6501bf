#pragma once
// The receiver of a message box: told which button was released; true lets
// the box close itself, false keeps it shown.

// The tag of a message-box button.
enum MessageBoxResult : int {
    MessageBoxResultOK = 1,
    MessageBoxResultCancel = 2,
    MessageBoxResultAbort = 3,
    MessageBoxResultRetry = 4,
    MessageBoxResultIgnore = 5,
    MessageBoxResultYes = 6,
    MessageBoxResultNo = 7,
};

namespace btframework {

class MessageBox;

class MessageBoxDelegate {
public:
    virtual bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) = 0;

protected:
    ~MessageBoxDelegate() = default;
};

} // namespace btframework
