/*
 * Keeps report texts by sequence number within a count and a byte limit, under one lock. entries_
 * runs from the oldest keep() to the newest, find() does not reorder it, and bytes_ is the sum of
 * the sizes held.
 */
#include "report/ReportContentsCache.h"

#include <algorithm>

namespace btframework {

ReportContentsCache::Text ReportContentsCache::find(int seq) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& entry : entries_)
        if (entry.first == seq) return entry.second;
    return nullptr;
}

void ReportContentsCache::keep(int seq, Text text) {
    if (!text) return;
    std::lock_guard<std::mutex> g(lock_);
    auto same = std::find_if(entries_.begin(), entries_.end(), [seq](const auto& e) { return e.first == seq; });
    if (same != entries_.end()) {
        bytes_ -= same->second->size();
        entries_.erase(same);
    }
    // Tested after the erase, so an oversized text still removes the outdated one, yet evicts no
    // other report.
    if (text->size() > MAX_BYTES) return;
    // Ends at the latest with an empty cache, where the text fits by itself.
    while (!entries_.empty() && (entries_.size() >= MAX_REPORTS || bytes_ + text->size() > MAX_BYTES)) {
        bytes_ -= entries_.front().second->size();
        entries_.erase(entries_.begin());
    }
    bytes_ += text->size();
    entries_.emplace_back(seq, std::move(text));
}

void ReportContentsCache::clear() {
    std::lock_guard<std::mutex> g(lock_);
    entries_.clear();
    bytes_ = 0;
}

std::size_t ReportContentsCache::size() const {
    std::lock_guard<std::mutex> g(lock_);
    return entries_.size();
}

} // namespace btframework
