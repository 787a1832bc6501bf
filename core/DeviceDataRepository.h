#pragma once
// First-in-first-out queue of the records a device link has converted and the
// measurement context has not taken yet.

#include <deque>
#include <string>

namespace btframework {

class DeviceDataRepository {
public:
    void push(const std::string& record);
    // The oldest record, removed; "" when the queue is empty.
    std::string pop();
    void clear();

    // Records held.
    int count = 0;

private:
    std::deque<std::string> records;
};

} // namespace btframework
