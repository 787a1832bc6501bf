/*
 * Keeps an ordered list of raw pointers and pairs each stored element with one retain, so an
 * object added twice is retained twice. Copying retains again, moving hands the references over,
 * and removal takes the pointer out before releasing it. Accessors return borrowed pointers, and
 * null is refused on the way in.
 */
#pragma once
// A vector of engine objects that holds one reference per element.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/Ref.h"

namespace engine {

template <typename T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& other) : items_(other.items_) {
        for (T* t : items_) t->retain();
    }
    // The references travel with the pointers, so no counts change; the source is emptied so that
    // it releases nothing.
    RefVector(RefVector&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            // Retaining before clear keeps alive an object that both vectors hold, even if this
            // one had its last other reference.
            for (T* t : other.items_) t->retain();
            clear();
            items_ = other.items_;
        }
        return *this;
    }
    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            clear();
            items_ = std::move(other.items_);
            other.items_.clear();
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* item) {
        if (item) {
            item->retain();
            items_.push_back(item);
        }
    }
    // An index past the end appends: 9 in a vector of 3 becomes 3.
    void insert(std::size_t index, T* item) {
        if (!item) return;
        item->retain();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), item);
    }
    void erase(std::size_t index) {
        if (index >= items_.size()) return;
        T* t = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        t->release();
    }
    // Removes the first occurrence only; duplicates stay, each with its own reference.
    void eraseObject(T* item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return;
        items_.erase(it);
        item->release();
    }
    void clear() {
        // The loop walks a detached list, so a release that reaches this vector sees it empty.
        std::vector<T*> old;
        old.swap(items_);
        for (T* t : old) t->release();
    }
    bool contains(const T* item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
    long getIndex(const T* item) const {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
    }

    // Throws std::out_of_range on a bad index, whereas operator[] does no check.
    T* at(std::size_t i) const { return items_.at(i); }
    T* operator[](std::size_t i) const { return items_[i]; }
    T* front() const { return items_.empty() ? nullptr : items_.front(); }
    T* back() const { return items_.empty() ? nullptr : items_.back(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<T*>& items() const { return items_; }

    // Sorting and other reordering keep the references as they are.
    template <typename Cmp>
    void sort(Cmp cmp) {
        std::stable_sort(items_.begin(), items_.end(), cmp);
    }

    typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items_.end(); }

private:
    std::vector<T*> items_;
};

} // namespace engine
