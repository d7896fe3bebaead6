// The list box's batch: lines added while a batch lives are put in order once at its end, and
// the list then equals the list built line by line: the same lines, marks and current line, also
// when lines were removed or replaced meanwhile, and a view that follows the notifications has as
// many rows. Lines removed in one step leave the list that removing them singly leaves.
#include "core/wayp_box.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A view's row count, kept from the notifications alone.
class Rows : public core::WaypBoxObserver {
public:
    core::WaypListBox* box = nullptr;
    int rows = 0;
    void list_reset() override { rows = box->count(); }
    void line_inserted(int pos) override
    {
        EXPECT_LE(pos, rows);
        ++rows;
    }
    void line_removed(int pos) override
    {
        EXPECT_LT(pos, rows);
        --rows;
    }
    void line_changed(int) override {}
    void marks_changed(int, int) override {}
    void current_changed(int) override {}
    void head_changed() override {}
    void count_changed() override {}
};

struct State {
    std::vector<std::string> lines;
    std::vector<int> data;
    std::vector<bool> marks;
    int current_data = -1;
    int sel = 0;
    bool operator==(const State&) const = default;
};

State state_of(const core::WaypListBox& b)
{
    State s;
    for (int i = 0; i < b.count(); ++i) {
        s.lines.push_back(b.line(i));
        s.data.push_back(b.item_data(i));
    }
    s.marks = b.marks();
    s.current_data = b.list_index() >= 0 ? b.item_data(b.list_index()) : -1;
    s.sel = b.sel_count();
    return s;
}

}   // namespace

TEST(WaypBox, ABatchEndsWithTheListOfOneByOneInsertion)
{
    // Texts that sort alike but for case and accents ("Ecole" and "\xC9cole"), so that most
    // lines have equal keys among the others.
    const std::vector<std::string> texts = {"ecole 1",
                                            "Ecole 1",
                                            "\xC9"
                                            "cole 1",
                                            "ECOLE 1",
                                            "alp",
                                            "Alp",
                                            "ALP",
                                            "zug",
                                            "Zug",
                                            "12",
                                            "_x"};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        core::WaypListBox plain, batched;
        Rows rows;
        rows.box = &batched;
        batched.observer = &rows;
        int next = 0;
        auto add = [&](core::WaypListBox& b, const std::string& t, int d, bool m) { b.add_item(t, d, m); };
        // Lines before the batch, one of them current and some marked.
        for (int k = 0; k < 30; ++k) {
            const std::string& t = texts[rng() % texts.size()];
            const bool m = rng() % 3 == 0;
            add(plain, t, next, m);
            add(batched, t, next, m);
            ++next;
        }
        const int cur = int(rng() % 30);
        plain.set_list_index(plain.find_data(cur));
        batched.set_list_index(batched.find_data(cur));
        {
            core::WaypListBox::Batch batch(batched);
            for (int k = 0; k < 200; ++k) {
                if (rng() % 5 == 0 && plain.count() > 0) {
                    // a line removed by its waypoint, before or within the batch
                    const int d = plain.item_data(int(rng() % unsigned(plain.count())));
                    plain.remove_item(plain.find_data(d));
                    batched.remove_item(batched.find_data(d));
                    continue;
                }
                if (rng() % 4 == 0 && plain.count() > 0) {
                    // a waypoint read again: its line gives way to a new one (marked or not, its
                    // text another or the same)
                    const int d = plain.item_data(int(rng() % unsigned(plain.count())));
                    const std::string& t = texts[rng() % texts.size()];
                    const bool m = rng() % 2 == 0;
                    plain.remove_item(plain.find_data(d));
                    add(plain, t, d, m);
                    batched.replace_item(batched.find_data(d), t, d, m);
                    continue;
                }
                const std::string& t = texts[rng() % texts.size()];
                const bool m = rng() % 2 == 0;
                add(plain, t, next, m);
                add(batched, t, next, m);
                ++next;
            }
            if (seed % 2) batched.settle();   // in order halfway, and the batch goes on
            for (int k = 0; k < 20; ++k) {
                const std::string& t = texts[rng() % texts.size()];
                add(plain, t, next, false);
                add(batched, t, next, false);
                ++next;
            }
        }
        EXPECT_EQ(state_of(batched), state_of(plain)) << "seed " << seed;
        EXPECT_EQ(rows.rows, batched.count()) << "seed " << seed;
        // Every item is found where a walk over the list finds it.
        for (int d = -1; d <= next; ++d) {
            int walk = -1;
            for (int i = 0; i < batched.count() && walk < 0; ++i)
                if (batched.item_data(i) == d) walk = i;
            ASSERT_EQ(batched.find_data(d), walk) << "seed " << seed << " item " << d;
        }
        // Scattered lines removed in one step, as one by one from the last.
        std::vector<int> places;
        for (int i = 0; i < plain.count(); ++i)
            if (rng() % 3 == 0) places.push_back(i);
        if (!places.empty() && seed % 3 == 0) plain.set_list_index(places[0]);
        batched.set_list_index(plain.list_index());
        for (auto it = places.rbegin(); it != places.rend(); ++it) plain.remove_item(*it);
        batched.remove_items(places);
        EXPECT_EQ(state_of(batched), state_of(plain)) << "seed " << seed;
        EXPECT_EQ(rows.rows, batched.count()) << "seed " << seed;
        // After the batch a single line goes to its place at once again.
        EXPECT_EQ(batched.add_item("alp", next, false), plain.add_item("alp", next, false));
        if (HasFailure()) return;
    }
}

// The distance column is laid out directly where the tenths round clearly; it must be the
// Format pattern's text everywhere: every tenth's half (where Format decides), float distances
// across the whole range, the limit and what is no distance.
TEST(WaypBox, TheDistanceColumnIsTheFormatPatternsText)
{
    auto format = [](double d) {
        if (!(d < 10000)) return std::string("9999??");
        std::string t = vb::format(d, "###0.0");
        return t.size() >= 6 ? t : std::string(6 - t.size(), ' ') + t;
    };
    std::vector<double> values = {0.0, -0.0, 1e-300, 0.04999, 0.05, 0.15, 0.25, 2.45, 999.95, 9999.94, 9999.95,
                                  9999.96, 9999.99, 10000.0, 1e30, -0.04, -0.05, -3.25, -1e6,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()};
    for (int k = 0; k < 100000; ++k) values.push_back((k + 0.5) / 10);   // the halves up to 10000
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> any(0.0f, 10001.0f);
    for (int k = 0; k < 300000; ++k) values.push_back(double(any(rng)));
    for (float f = 0.0499f; f < 0.0501f; f = std::nextafter(f, 1.0f)) values.push_back(double(f));
    for (double d : values) ASSERT_EQ(core::dist_text(d), format(d)) << d;
}
