#include "core/spatial.h"

#include "core/globals.h"

#include <bit>

namespace core {

Vec3 unit_vec(const pos_rec& p)
{
    const double phi = p.lat * semi_rad, lam = p.lon * semi_rad;
    return {std::cos(phi) * std::cos(lam), std::cos(phi) * std::sin(lam), std::sin(phi)};
}

double chord(const Vec3& a, const Vec3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

constexpr int leaf_size = 8;
constexpr int max_depth = 40;   // keeps the search stack small whatever the data

Vec3 centre(const BoxTree::Item& it)
{
    return {(it.lo.x + it.hi.x) / 2, (it.lo.y + it.hi.y) / 2, (it.lo.z + it.hi.z) / 2};
}

// Spreads the lowest 21 bits of v to every third bit.
uint64_t spread3(uint64_t v)
{
    v &= 0x1FFFFF;
    v = (v | v << 32) & 0x1F00000000FFFFULL;
    v = (v | v << 16) & 0x1F0000FF0000FFULL;
    v = (v | v << 8) & 0x100F00F00F00F00FULL;
    v = (v | v << 4) & 0x10C30C30C30C30C3ULL;
    v = (v | v << 2) & 0x1249249249249249ULL;
    return v;
}

}   // namespace

// The items are put in the order of their centres along a space-filling curve (the Morton order
// of 21-bit grid positions within the centres' extent); each node then takes a run of that
// order, split in halves down to the leaves, and its box is the union of its children's.
void BoxTree::build(std::vector<Item> items)
{
    nodes_.clear();
    items_.clear();
    if (items.empty()) return;
    Vec3 lo = centre(items.front()), hi = lo;
    for (const Item& it : items) {
        const Vec3 c = centre(it);
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    auto scale = [](double a, double b) { return b > a ? 2097151.0 / (b - a) : 0.0; };
    const double sx = scale(lo.x, hi.x), sy = scale(lo.y, hi.y), sz = scale(lo.z, hi.z);
    auto cell = [](double v, double s) {
        const double q = v * s;
        return uint64_t(q >= 0 && q <= 2097151.0 ? q : 0.0);
    };
    std::vector<std::pair<uint64_t, int>> order(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        const Vec3 c = centre(items[k]);
        order[k] = {spread3(cell(c.x - lo.x, sx)) << 2 | spread3(cell(c.y - lo.y, sy)) << 1 |
                        spread3(cell(c.z - lo.z, sz)),
                    int(k)};
    }
    std::sort(order.begin(), order.end());
    // the items into that order in place, cycle by cycle (no second copy of a large table)
    codes_.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) codes_[k] = order[k].first;
    for (size_t k = 0; k < order.size(); ++k) {
        if (order[k].second < 0) continue;
        Item held = items[k];
        size_t at = k;
        for (;;) {
            const size_t from = size_t(order[at].second);
            order[at].second = -1;
            if (from == k) break;
            items[at] = items[from];
            at = from;
        }
        items[at] = held;
    }
    items_ = std::move(items);
    nodes_.reserve(items_.size() / 4 + 1);
    build_node(0, int(items_.size()), 0);
    codes_ = {};
}

// A run splits where the highest bit in which its first and last codes differ turns to 1: the
// halves are the two cells of the grid's octree the run spans (equal codes split in the middle).
int BoxTree::build_node(int first, int count, int depth)
{
    const int self = int(nodes_.size());
    nodes_.emplace_back();
    Node n;
    n.first = first;
    n.count = count;
    if (count <= leaf_size || depth >= max_depth) {
        n.lo = items_[size_t(first)].lo;
        n.hi = items_[size_t(first)].hi;
        for (int k = first + 1; k < first + count; ++k) {
            const Item& it = items_[size_t(k)];
            n.lo = {std::min(n.lo.x, it.lo.x), std::min(n.lo.y, it.lo.y), std::min(n.lo.z, it.lo.z)};
            n.hi = {std::max(n.hi.x, it.hi.x), std::max(n.hi.y, it.hi.y), std::max(n.hi.z, it.hi.z)};
        }
        nodes_[size_t(self)] = n;
        return self;
    }
    int half = count / 2;
    const uint64_t a = codes_[size_t(first)], b = codes_[size_t(first + count - 1)];
    if (a != b && depth < 24) {   // deeper down (a long chain of lopsided cells) by halves
        const uint64_t bit = uint64_t(1) << (63 - std::countl_zero(a ^ b));
        const auto from = codes_.begin() + first, to = from + count;
        half = int(std::partition_point(from, to, [&](uint64_t c) { return (c & bit) == 0; }) - from);
    }
    n.left = build_node(first, half, depth + 1);
    n.right = build_node(first + half, count - half, depth + 1);
    const Node& l = nodes_[size_t(n.left)];
    const Node& r = nodes_[size_t(n.right)];
    n.lo = {std::min(l.lo.x, r.lo.x), std::min(l.lo.y, r.lo.y), std::min(l.lo.z, r.lo.z)};
    n.hi = {std::max(l.hi.x, r.hi.x), std::max(l.hi.y, r.hi.y), std::max(l.hi.z, r.hi.z)};
    nodes_[size_t(self)] = n;
    return self;
}

}   // namespace core
