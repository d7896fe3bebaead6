// A tree of boxes around points and legs on the unit sphere (3-D unit vectors), for the list
// keys that look for the smallest distance from each waypoint to many others. A search visits
// only the items whose box lies within a chord distance that the caller lowers as it finds
// nearer items; the caller computes the real distance of every visited item itself, so the
// smallest distance found is the one a scan over all items finds, as long as the caller's limit
// never excludes an item whose computed distance could still be smaller.
#pragma once

#include "core/pos.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace core {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// The unit vector of a position.
Vec3 unit_vec(const pos_rec& p);
// Chord length between two unit vectors.
double chord(const Vec3& a, const Vec3& b);

class BoxTree {
public:
    struct Item {
        Vec3 lo, hi;   // the item's box
        int id = 0;
    };

    void build(std::vector<Item> items);
    bool empty() const { return items_.empty(); }
    // The items in the tree's order (neighbours in space mostly neighbours here).
    const std::vector<Item>& items() const { return items_; }

    // Calls visit(id) for every item whose box lies within chord distance limit() of q, nearer
    // boxes first; limit() is asked again before every box, so a visit may lower it. A visit
    // that takes the item itself is called for every item of each leaf reached, and measures
    // the item on its own.
    template <class Limit, class Visit>
    void search(const Vec3& q, Limit&& limit, Visit&& visit) const
    {
        if (nodes_.empty()) return;
        // squared distances throughout, against the square of the limit
        double of = -1, lim2 = 0;
        auto within = [&](double d2) {
            const double l = limit();
            if (l != of) {
                of = l;
                lim2 = l * l;
            }
            return d2 <= lim2;
        };
        struct Entry {
            int node;
            double dist2;
        };
        Entry stack[128];
        int top = 0;
        stack[top++] = {0, box_dist2(q, nodes_[0].lo, nodes_[0].hi)};
        while (top > 0) {
            Entry e = stack[--top];
            if (!within(e.dist2)) continue;
            const Node& n = nodes_[size_t(e.node)];
            if (n.left < 0) {
                for (int k = n.first; k < n.first + n.count; ++k) {
                    const Item& it = items_[size_t(k)];
                    if constexpr (std::is_invocable_v<Visit, const Item&>) {
                        visit(it);
                    } else if (within(box_dist2(q, it.lo, it.hi))) {
                        visit(it.id);
                    }
                }
                continue;
            }
            double dl = box_dist2(q, nodes_[size_t(n.left)].lo, nodes_[size_t(n.left)].hi);
            double dr = box_dist2(q, nodes_[size_t(n.right)].lo, nodes_[size_t(n.right)].hi);
            // the nearer child is searched first (it lies on top of the stack)
            if (dl <= dr) {
                stack[top++] = {n.right, dr};
                stack[top++] = {n.left, dl};
            } else {
                stack[top++] = {n.left, dl};
                stack[top++] = {n.right, dr};
            }
        }
    }

    // The squared distance from q to a box: of a point's box, the squared chord summed as
    // chord() sums it.
    static double box_dist2(const Vec3& q, const Vec3& lo, const Vec3& hi)
    {
        auto out = [](double v, double a, double b) { return v < a ? a - v : v > b ? v - b : 0.0; };
        const double dx = out(q.x, lo.x, hi.x), dy = out(q.y, lo.y, hi.y), dz = out(q.z, lo.z, hi.z);
        return dx * dx + dy * dy + dz * dz;
    }

private:
    struct Node {
        Vec3 lo, hi;
        int left = -1, right = -1;   // children; -1 for a leaf
        int first = 0, count = 0;    // a leaf's items
    };
    int build_node(int first, int count, int depth);
    std::vector<Node> nodes_;
    std::vector<Item> items_;
    std::vector<uint64_t> codes_;   // the items' places on the curve, while building
};

}   // namespace core
