/*
 * Neutral defaults for models that override only some callbacks: lines become records unchanged,
 * notifications do nothing, and setup may open at once.
 */
#include "core/BTDeviceDelegate.h"

namespace btframework {

std::string BTDeviceDelegate::convertToRecordData(const std::string& line, BTDevice*) { return line; }
std::string BTDeviceDelegate::convertToDrawingRecordData(const std::string& line, BTDevice*) { return line; }
void BTDeviceDelegate::onReceived(const std::string&, const std::string&) {}
void BTDeviceDelegate::onStatusChaged(BTStatus, BTStatus) {}
bool BTDeviceDelegate::readySetup() { return true; }

} // namespace btframework
