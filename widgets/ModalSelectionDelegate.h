#pragma once
// The receiver of a single-choice list (ModalSelection): it gives the number
// of choices, their texts and the current one, hears every tap, and gets the
// answer when the list closes (the chosen index for OK, -2 for Cancel).

#include <string>

namespace btframework {

class ModalSelection;

class ModalSelectionDelegate {
public:
    virtual int getSelectionCount(const ModalSelection* selection) = 0;
    virtual std::string getSelectionText(const ModalSelection* selection, int index) = 0;
    virtual int getSelectionIndex(const ModalSelection* selection) = 0;
    virtual void setSelectionIndex(const ModalSelection* selection, int index) = 0;
    virtual void onChangeSelectionIndex(const ModalSelection* selection, int index) = 0;

protected:
    ~ModalSelectionDelegate() = default;
};

} // namespace btframework
