#pragma once
// The device-facing face of an instrument model: what a device link asks of
// the model it serves. Every model class derives from ModelDelegate first and
// from this class second.

#include <string>

#include "core/BTStatus.h"

namespace btframework {

class BTDevice;

class BTDeviceDelegate {
public:
    // One reading line (UTF-8) becomes one record, a CSV line in the order of
    // the model's column header; an empty result is a line that makes no record.
    virtual std::string convertToRecordData(const std::string& line, BTDevice* device);
    // The same for a drawing record (fields from "Model" on).
    virtual std::string convertToDrawingRecordData(const std::string& line, BTDevice* device);
    // A reply to a command that the model sent (two-character code and its data).
    virtual void onReceived(const std::string& code, const std::string& data);
    // The link state changed.
    // The name, spelling included, is the interface's own: keep it.
    virtual void onStatusChaged(BTStatus oldStatus, BTStatus newStatus);
    // Whether the device-setup view may open now; callers wait while false.
    virtual bool readySetup();

protected:
    BTDeviceDelegate() = default;
    BTDeviceDelegate(const BTDeviceDelegate&) = default;
    BTDeviceDelegate& operator=(const BTDeviceDelegate&) = default;
    // Never deleted through this interface: a model is owned as a ModelDelegate.
    ~BTDeviceDelegate() = default;
};

} // namespace btframework
