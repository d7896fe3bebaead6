#include "core/spatial.h"

#include "core/globals.h"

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

}   // namespace

void BoxTree::build(std::vector<Item> items)
{
    items_ = std::move(items);
    nodes_.clear();
    if (items_.empty()) return;
    nodes_.reserve(items_.size() / 2 + 1);
    build_node(0, int(items_.size()), 0);
}

int BoxTree::build_node(int first, int count, int depth)
{
    Node n;
    n.first = first;
    n.count = count;
    n.lo = items_[size_t(first)].lo;
    n.hi = items_[size_t(first)].hi;
    Vec3 clo = centre(items_[size_t(first)]), chi = clo;
    for (int k = first; k < first + count; ++k) {
        const Item& it = items_[size_t(k)];
        n.lo = {std::min(n.lo.x, it.lo.x), std::min(n.lo.y, it.lo.y), std::min(n.lo.z, it.lo.z)};
        n.hi = {std::max(n.hi.x, it.hi.x), std::max(n.hi.y, it.hi.y), std::max(n.hi.z, it.hi.z)};
        Vec3 c = centre(it);
        clo = {std::min(clo.x, c.x), std::min(clo.y, c.y), std::min(clo.z, c.z)};
        chi = {std::max(chi.x, c.x), std::max(chi.y, c.y), std::max(chi.z, c.z)};
    }
    int self = int(nodes_.size());
    nodes_.push_back(n);
    if (count <= leaf_size || depth >= max_depth) return self;

    // Split at the median of the centres along the widest extent.
    const double ex = chi.x - clo.x, ey = chi.y - clo.y, ez = chi.z - clo.z;
    const int axis = (ex >= ey && ex >= ez) ? 0 : (ey >= ez ? 1 : 2);
    auto coord = [axis](const Item& it) {
        Vec3 c = centre(it);
        return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    };
    const int half = count / 2;
    std::nth_element(items_.begin() + first, items_.begin() + first + half, items_.begin() + first + count,
                     [&](const Item& a, const Item& b) { return coord(a) < coord(b); });
    const int left = build_node(first, half, depth + 1);
    const int right = build_node(first + half, count - half, depth + 1);
    nodes_[size_t(self)].left = left;
    nodes_[size_t(self)].right = right;
    return self;
}

}   // namespace core
