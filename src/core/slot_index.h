// A hash index from a small key to the ascending list of table slots that carry it, kept in one
// flat array (open addressing with linear probing), so that a look-up touches one or two cache
// lines and adding a slot allocates nothing in the common case of a key held by one slot. The
// array comes zeroed from the allocator (an all-zero entry is an empty one), so the pages of a
// large reservation are touched only as keys land in them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

// K: a trivially copyable key with ==; Hash: K -> uint64_t.
template <class K, class Hash>
class SlotIndex {
    static_assert(std::is_trivially_copyable_v<K>);

public:
    SlotIndex() = default;
    SlotIndex(const SlotIndex&) = delete;
    SlotIndex& operator=(const SlotIndex&) = delete;

    // Room for n keys without growing.
    void reserve(size_t n)
    {
        if (n * 2 > cap_) rehash(n * 2);
    }
    void clear()
    {
        t_.reset();
        cap_ = used_ = filled_ = slots_ = 0;
        extra_.clear();
        extra_free_.clear();
    }
    // How many (key, slot) pairs the index holds.
    size_t size() const { return slots_; }

    void add(const K& k, int slot)
    {
        if ((filled_ + 1) * 2 > cap_) rehash(std::max<size_t>(16, used_ * 4));
        size_t i = home(k);
        size_t grave = cap_;
        for (;; i = (i + 1) & mask()) {
            Entry& e = t_[i];
            if (e.first1 == kEmpty) break;
            if (e.first1 == kGrave) {
                if (grave == cap_) grave = i;
                continue;
            }
            if (e.key == k) {
                put(e, slot);
                ++slots_;
                return;
            }
        }
        if (grave != cap_) {
            i = grave;
        } else {
            ++filled_;
        }
        Entry& e = t_[i];
        e.key = k;
        e.first1 = slot + 1;
        e.more1 = 0;
        ++used_;
        ++slots_;
    }

    void remove(const K& k, int slot)
    {
        Entry* e = find(k);
        if (!e) return;
        if (e->first1 == slot + 1) {
            if (!e->more1) {
                e->first1 = kGrave;
                --used_;
            } else {
                std::vector<int>& rest = extra_[size_t(e->more1 - 1)];
                e->first1 = rest.front() + 1;
                rest.erase(rest.begin());
                if (rest.empty()) drop_extra(*e);
            }
        } else {
            if (!e->more1) return;
            std::vector<int>& rest = extra_[size_t(e->more1 - 1)];
            const auto at = std::lower_bound(rest.begin(), rest.end(), slot);
            if (at == rest.end() || *at != slot) return;
            rest.erase(at);
            if (rest.empty()) drop_extra(*e);
        }
        --slots_;
    }

    // Calls f(slot) for the slots of k in ascending order until f returns false.
    template <class F>
    void each(const K& k, F&& f) const
    {
        const Entry* e = find(k);
        if (!e || !f(e->first1 - 1) || !e->more1) return;
        for (const int s : extra_[size_t(e->more1 - 1)])
            if (!f(s)) return;
    }
    // The lowest slot of k, -1 when none.
    int lowest(const K& k) const
    {
        const Entry* e = find(k);
        return e ? e->first1 - 1 : -1;
    }
    bool contains(const K& k, int slot) const
    {
        const Entry* e = find(k);
        if (!e) return false;
        if (e->first1 == slot + 1) return true;
        if (!e->more1) return false;
        const std::vector<int>& rest = extra_[size_t(e->more1 - 1)];
        return std::binary_search(rest.begin(), rest.end(), slot);
    }

private:
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kGrave = -1;
    struct Entry {
        K key;
        int32_t first1;   // the lowest slot + 1; kEmpty, kGrave
        int32_t more1;    // the further slots (ascending): extra_[more1 - 1]; 0 none
    };
    struct Free {
        void operator()(Entry* p) const { std::free(p); }
    };

    size_t mask() const { return cap_ - 1; }
    size_t home(const K& k) const { return size_t(Hash{}(k)) & mask(); }

    const Entry* find(const K& k) const
    {
        if (!cap_) return nullptr;
        for (size_t i = home(k);; i = (i + 1) & mask()) {
            const Entry& e = t_[i];
            if (e.first1 == kEmpty) return nullptr;
            if (e.first1 != kGrave && e.key == k) return &e;
        }
    }
    Entry* find(const K& k) { return const_cast<Entry*>(std::as_const(*this).find(k)); }

    void put(Entry& e, int slot)
    {
        if (!e.more1) {
            if (extra_free_.empty()) {
                extra_.emplace_back();
                e.more1 = int32_t(extra_.size());
            } else {
                e.more1 = extra_free_.back() + 1;
                extra_free_.pop_back();
            }
        }
        std::vector<int>& rest = extra_[size_t(e.more1 - 1)];
        if (slot < e.first1 - 1) {
            rest.insert(rest.begin(), e.first1 - 1);
            e.first1 = slot + 1;
        } else {
            rest.insert(std::upper_bound(rest.begin(), rest.end(), slot), slot);
        }
    }
    void drop_extra(Entry& e)
    {
        extra_free_.push_back(e.more1 - 1);
        e.more1 = 0;
    }

    // A table of at least n entries (a power of two) holding the used entries; graves are dropped.
    void rehash(size_t n)
    {
        size_t cap = 16;
        while (cap < n) cap *= 2;
        std::unique_ptr<Entry[], Free> t(static_cast<Entry*>(std::calloc(cap, sizeof(Entry))));
        if (!t) throw std::bad_alloc();
        std::unique_ptr<Entry[], Free> old = std::move(t_);
        const size_t old_cap = cap_;
        t_ = std::move(t);
        cap_ = cap;
        filled_ = used_;
        for (size_t j = 0; j < old_cap; ++j) {
            const Entry& e = old[j];
            if (e.first1 == kEmpty || e.first1 == kGrave) continue;
            size_t i = home(e.key);
            while (t_[i].first1 != kEmpty) i = (i + 1) & mask();
            t_[i] = e;
        }
    }

    std::unique_ptr<Entry[], Free> t_;
    size_t cap_ = 0;
    size_t used_ = 0;     // entries in use
    size_t filled_ = 0;   // entries in use or graves (the probe chains' length depends on both)
    size_t slots_ = 0;
    std::vector<std::vector<int>> extra_;
    std::vector<int> extra_free_;   // entries of extra_ free for reuse
};

}   // namespace core
