// A hash index from a small key to the ascending list of table slots that carry it, kept in one
// flat array (open addressing with linear probing), so that a look-up touches one or two cache
// lines and adding a slot allocates nothing in the common case of a key held by one slot.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace core {

// K: a trivially copyable key with ==; Hash: K -> uint64_t.
template <class K, class Hash>
class SlotIndex {
public:
    // Room for n keys without growing.
    void reserve(size_t n)
    {
        if (n * 2 > t_.size()) rehash(n * 2);
    }
    void clear()
    {
        t_.clear();
        used_ = 0;
        filled_ = 0;
        slots_ = 0;
    }
    // How many (key, slot) pairs the index holds.
    size_t size() const { return slots_; }

    void add(const K& k, int slot)
    {
        if ((filled_ + 1) * 2 > t_.size()) rehash(std::max<size_t>(16, used_ * 4));
        size_t i = home(k);
        size_t grave = t_.size();
        for (;; i = (i + 1) & mask()) {
            Entry& e = t_[i];
            if (e.state == kEmpty) break;
            if (e.state == kGrave) {
                if (grave == t_.size()) grave = i;
                continue;
            }
            if (e.key == k) {
                put(e, slot);
                ++slots_;
                return;
            }
        }
        if (grave != t_.size()) {
            i = grave;
        } else {
            ++filled_;
        }
        Entry& e = t_[i];
        e.state = kUsed;
        e.key = k;
        e.first = slot;
        e.rest.clear();
        ++used_;
        ++slots_;
    }

    void remove(const K& k, int slot)
    {
        Entry* e = find(k);
        if (!e) return;
        if (e->first == slot) {
            if (e->rest.empty()) {
                e->state = kGrave;
                --used_;
            } else {
                e->first = e->rest.front();
                e->rest.erase(e->rest.begin());
            }
        } else {
            const auto at = std::lower_bound(e->rest.begin(), e->rest.end(), slot);
            if (at == e->rest.end() || *at != slot) return;
            e->rest.erase(at);
        }
        --slots_;
    }

    // Calls f(slot) for the slots of k in ascending order until f returns false.
    template <class F>
    void each(const K& k, F&& f) const
    {
        const Entry* e = find(k);
        if (!e || !f(e->first)) return;
        for (const int s : e->rest)
            if (!f(s)) return;
    }
    // The lowest slot of k, -1 when none.
    int lowest(const K& k) const
    {
        const Entry* e = find(k);
        return e ? e->first : -1;
    }
    bool contains(const K& k, int slot) const
    {
        const Entry* e = find(k);
        return e && (e->first == slot || std::binary_search(e->rest.begin(), e->rest.end(), slot));
    }

private:
    enum State : uint8_t { kEmpty, kUsed, kGrave };
    struct Entry {
        K key{};
        int first = -1;         // the lowest slot
        State state = kEmpty;
        std::vector<int> rest;   // the further slots, ascending (rare)
    };

    size_t mask() const { return t_.size() - 1; }
    size_t home(const K& k) const { return size_t(Hash{}(k)) & mask(); }

    const Entry* find(const K& k) const
    {
        if (t_.empty()) return nullptr;
        for (size_t i = home(k);; i = (i + 1) & mask()) {
            const Entry& e = t_[i];
            if (e.state == kEmpty) return nullptr;
            if (e.state == kUsed && e.key == k) return &e;
        }
    }
    Entry* find(const K& k) { return const_cast<Entry*>(std::as_const(*this).find(k)); }

    static void put(Entry& e, int slot)
    {
        if (slot < e.first) {
            e.rest.insert(e.rest.begin(), e.first);
            e.first = slot;
        } else {
            e.rest.insert(std::upper_bound(e.rest.begin(), e.rest.end(), slot), slot);
        }
    }

    // A table of at least n entries (a power of two) holding the used entries; graves are dropped.
    void rehash(size_t n)
    {
        size_t cap = 16;
        while (cap < n) cap *= 2;
        std::vector<Entry> old;
        old.swap(t_);
        t_.resize(cap);
        filled_ = used_;
        for (Entry& e : old) {
            if (e.state != kUsed) continue;
            size_t i = home(e.key);
            while (t_[i].state != kEmpty) i = (i + 1) & mask();
            t_[i] = std::move(e);
        }
    }

    std::vector<Entry> t_;
    size_t used_ = 0;     // entries in use
    size_t filled_ = 0;   // entries in use or graves (the probe chains' length depends on both)
    size_t slots_ = 0;
};

}   // namespace core
