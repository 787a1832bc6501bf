/*
 * Gives the app typed functions for the host's services, passing their arguments through
 * HostBridge as bridge values. A failed host call therefore shows up as false, an empty text or an
 * unchanged output, never as an error to the caller. Beyond forwarding, the code here parses the
 * host's timestamp text, packs raw bytes and adds localised texts to the requests that open other
 * apps.
 */
#include "core/NativeInterface.h"

#include <climits>
#include <vector>

#include "core/HostBridge.h"
#include "core/LocalizedString.h"
#include "core/StringUtils.h"

namespace btframework {

namespace {

// Leading decimal digits of a piece (an optional sign first), 0 without any;
// clamped to the int range.
int leadingNumber(const std::string& piece) {
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
    bool negative = false;
    // At most one sign is taken; a second one is not a digit, so "--5" gives 0.
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    long long v = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        v = v * 10 + (piece[i] - '0');
        // Holding the value at 2147483648 keeps the next multiplication by ten within long long,
        // however many digits follow. It is one above INT_MAX so that "-2147483648" still negates
        // to exactly INT_MIN.
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

// A failed call counts as not ready, because callBool() falls back to false.
bool NativeInterface::isReady() { return HostBridge::callBool(bridge::host::ni::isReady); }

std::string NativeInterface::getDocumentDirectory() {
    return HostBridge::callString(bridge::host::ni::getDocumentDirectory);
}

void NativeInterface::writeToFile(std::string text, std::string& path) {
    // A whole data file: moved, not copied, into the call (a braced list would copy it).
    std::vector<bridge::Value> args;
    // Room for both arguments, so that adding the path does not reallocate the vector holding the
    // large text.
    args.reserve(2);
    args.emplace_back(std::move(text));
    args.emplace_back(path);
    HostBridge::callVoid(bridge::host::ni::writeToFile, std::move(args));
}

void NativeInterface::syncFile(std::string& path) {
    HostBridge::callVoid(bridge::host::ni::syncFile, {bridge::Value(path)});
}

// Reads "2024/03/05 14:07:09" into tm_year 124, tm_mon 2, tm_mday 5 and 14, 7, 9 for the clock.
// The date and the clock are taken separately, so a half without three pieces leaves its fields as
// they were. Ranges are not checked, and the other members of tm are not set.
void NativeInterface::parseTimestamp(const std::string& answer, tm* time) {
    if (!time) return;
    std::vector<std::string> parts;
    StringUtils::split(answer, " ", parts);
    // Rejects an empty answer as well, which leaves the whole structure untouched.
    if (parts.size() != 2) return;
    std::vector<std::string> date;
    StringUtils::split(parts[0], "/", date);
    if (date.size() == 3) {
        // tm counts years from 1900 and months from 0.
        time->tm_year = leadingNumber(date[0]) - 1900;
        time->tm_mon = leadingNumber(date[1]) - 1;
        time->tm_mday = leadingNumber(date[2]);
    }
    std::vector<std::string> clock;
    StringUtils::split(parts[1], ":", clock);
    if (clock.size() == 3) {
        time->tm_hour = leadingNumber(clock[0]);
        time->tm_min = leadingNumber(clock[1]);
        time->tm_sec = leadingNumber(clock[2]);
    }
}

void NativeInterface::getTimestamp(std::string& path, tm* time) {
    // A named vector, because call() takes the arguments by non-const reference.
    std::vector<bridge::Value> args{bridge::Value(path)};
    auto r = HostBridge::call(bridge::host::ni::getTimestamp, args);
    // Without a result the structure keeps its former content, so the caller should initialise it
    // first.
    if (r) parseTimestamp(r->toString(), time);
}

void NativeInterface::lockRotation(LockRotation rotation) {
    // The enum's number is what the host receives, so renumbering LockRotation changes the
    // request.
    HostBridge::callVoid(bridge::host::ni::lockRotation, {bridge::Value(static_cast<int>(rotation))});
}

void NativeInterface::unlockRotation() { HostBridge::callVoid(bridge::host::ni::unlockRotation); }

std::string NativeInterface::sjis2utf8(const char* bytes, int length) {
    bridge::Bytes data;
    // The length alone sets the end, so the bytes need no terminator. Null or a length of 0 or
    // less still calls the host, with empty data.
    if (bytes && length > 0) data.assign(bytes, bytes + length);
    return HostBridge::callString(bridge::host::ni::sjis2utf8, {bridge::Value(std::move(data))});
}

std::string NativeInterface::getCurrentLocation() {
    return HostBridge::callString(bridge::host::ni::getCurrentLocation);
}

std::string NativeInterface::getLocationName(const std::string& text) {
    return HostBridge::callString(bridge::host::ni::getLocationName, {bridge::Value(text)});
}

// False can be the host's answer or a failed call; only the log tells them apart.
bool NativeInterface::openMapApp(const std::string& position) {
    return HostBridge::callBool(bridge::host::ni::openMapApp, {bridge::Value(position)});
}

void NativeInterface::openOtherApps(const std::string& path, float, float) {
    // The texts are looked up at each call, so they are in the current language. Wrapping them in
    // std::string copies them out of the table before a later lookup could reload it.
    HostBridge::callVoid(bridge::host::ni::openOtherApps,
                         {bridge::Value(path),
                          bridge::Value(std::string(LocalizedString::getString("modalmenu.openotherapps"))),
                          bridge::Value(std::string(LocalizedString::getString("err.openerror")))});
}

void NativeInterface::openExcel(const std::string& path) {
    // Takes the same three arguments in the same order as openOtherApps(): path, menu text, error
    // text.
    HostBridge::callVoid(bridge::host::ni::openExcel,
                         {bridge::Value(path),
                          bridge::Value(std::string(LocalizedString::getString("modalmenu.openexcel"))),
                          bridge::Value(std::string(LocalizedString::getString("err.openerror")))});
}

// A failed call counts as no.
bool NativeInterface::canExcel() { return HostBridge::callBool(bridge::host::ni::canExcel); }

std::string NativeInterface::getVersionNo() { return HostBridge::callString(bridge::host::ni::getVersionNo); }

} // namespace btframework
