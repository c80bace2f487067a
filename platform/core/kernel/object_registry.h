// Owns the objects of one handle kind and finds them by handle. An object is
// found only while the handle table still names it, so a handle that the
// table has let go of (deleted, or cleared by a reset) finds nothing.
// Only a kind's one registry enters handles of that kind, and it takes a
// handle out of the table before its object goes, so the table's entry alone
// names a live object of this registry: a lookup, which every drawing call
// makes, costs an index and no search of the map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/kernel/handle_table.h"

namespace platform {

template <class T>
class Registry {
public:
    explicit Registry(HandleKind kind) : kind_(kind) {}

    // The new handle, 0 when the table is full (the object is then dropped).
    std::uint16_t Add(std::unique_ptr<T> object) {
        std::uint16_t word = Handles().Add(kind_, object.get());
        if (word != 0) objects_[word] = std::move(object);
        return word;
    }

    T* Find(std::uint16_t word) const { return static_cast<T*>(Handles().Find(word, kind_)); }

    void Remove(std::uint16_t word) {
        auto it = objects_.find(word);
        if (it == objects_.end()) return;
        if (Find(word) == it->second.get()) Handles().Remove(word);
        objects_.erase(it);
    }

    void Clear() {
        for (auto& entry : objects_)
            if (Handles().Find(entry.first, kind_) == entry.second.get()) Handles().Remove(entry.first);
        objects_.clear();
    }

    template <class Predicate>
    int CountIf(Predicate predicate) const {
        int n = 0;
        for (const auto& entry : objects_)
            if (Find(entry.first) == entry.second.get() && predicate(*entry.second)) ++n;
        return n;
    }

    template <class Visit>
    void ForEach(Visit visit) {
        for (auto& entry : objects_)
            if (Find(entry.first) == entry.second.get()) visit(entry.first, *entry.second);
    }

    // A handle remembered for an object made once and handed out many times
    // (a stock object); it holds only while it still names that very object.
    struct Remembered {
        std::uint16_t word = 0;
        const T* object = nullptr;
    };
    bool Holds(const Remembered& remembered) const {
        return remembered.object != nullptr && Find(remembered.word) == remembered.object;
    }
    Remembered AddRemembered(std::unique_ptr<T> object) {
        const T* pointer = object.get();
        std::uint16_t word = Add(std::move(object));
        return word != 0 ? Remembered{word, pointer} : Remembered{};
    }

private:
    HandleKind kind_;
    std::map<std::uint16_t, std::unique_ptr<T>> objects_;
};

}  // namespace platform
