// Which received records a download keeps: a copy the receiver sent again and a true record equal
// to the one before look alike, so only the counts decide. Records are single letters here; the
// announced count is that of the Records packet.
#include "link/xfer_common.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> letters(const std::string& s)
{
    std::vector<std::string> v;
    for (char c : s) v.emplace_back(1, c);
    return v;
}

struct Case {
    const char* got;
    int announced;
    const char* kept;
    bool exact;
    const char* why;
    int doubtful = 0;   // copies whose ACK the receiver may have taken for its next packet
};

}   // namespace

TEST(DropCopies, TheCountsAloneDecide)
{
    const Case cases[] = {
        {"", 0, "", true, "nothing announced, nothing came"},
        {"ABCD", 4, "ABCD", true, "no repeats"},
        {"AABC", 4, "AABC", true, "as many as announced: an equal neighbour is a true record"},
        {"AAABBC", 6, "AAABBC", true, "as many as announced, several runs"},
        {"AABC", 3, "ABC", true, "one too many and one repeat"},
        {"AABBCC", 3, "ABC", true, "as many too many as repeats, in three runs"},
        {"AAABC", 4, "AABC", true, "one too many, every repeat in one run"},
        {"AAAA", 2, "AA", true, "two too many, one run"},
        // a true equal record in one place and a copy in another: which pair holds the copy
        // cannot be told, however the exchanges went
        {"AABBCD", 5, "ABCD", false, "one too many, repeats in two runs"},
        {"ABBCDDE", 6, "ABCDE", false, "a copy and a true equal point, apart"},
        {"AAABBB", 4, "AB", false, "two too many of four repeats in two runs"},
        // fewer than announced: incomplete anyway, and no repeat is kept that could be a copy
        {"ABC", 4, "ABC", false, "one missing"},
        {"AABC", 5, "ABC", false, "one missing, a repeat that may be a copy"},
        // a copy known to have come where the receiver may have had the ACK of its original: the
        // ACK of the copy may have been taken for the next packet, lost on the line
        {"AABC", 4, "ABC", false, "as many as announced, one such copy: a record may be lost", 1},
        {"AABCD", 4, "ABCD", true, "one such copy and one too many: nothing lost", 1},
        {"AABBC", 4, "ABC", false, "two such copies, one too many", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.got) + " announced " + std::to_string(c.announced) + ": " + c.why);
        const rlink::xfer::Dedup d = rlink::xfer::drop_copies(letters(c.got), c.announced, c.doubtful);
        EXPECT_EQ(d.kept, letters(c.kept));
        EXPECT_EQ(d.exact, c.exact);
        EXPECT_EQ(d.dropped, int(std::string(c.got).size() - std::string(c.kept).size()));
    }
}

// How a download ended, from the records kept of those announced. Every announced record came,
// each once, when as many are left after every repeat went: that is no incomplete "n of n",
// however doubtful the copies were; and a download that broke off then lost only the receiver's
// Xfer_Cmplt. Fewer left than announced, with repeats or doubtful copies, is a doubt.
TEST(DropCopies, ADownloadThatKeptEveryAnnouncedRecordIsNotIncomplete)
{
    struct Row {
        const char* got;
        int announced;
        int doubtful;
        bool broken;
        const char* kept;
        bool end_lost, doubt;
        const char* why;
    };
    const Row rows[] = {
        {"ABCDD", 4, 2, false, "ABCD", false, false, "one repeat of two doubtful copies, all four left"},
        {"ABBCDD", 4, 3, false, "ABCD", false, false, "two repeats of three doubtful copies, all four left"},
        {"ABCC", 4, 1, false, "ABC", false, true, "one doubtful copy, one record short"},
        {"AABBCD", 5, 0, false, "ABCD", false, true, "copies in two runs, one short"},
        {"ABCD", 4, 0, true, "ABCD", true, false, "broken after every record: only the end lost"},
        {"ABCDD", 4, 1, true, "ABCD", true, false, "broken, the last record sent again"},
        {"ABC", 4, 0, true, "ABC", false, false, "broken one record short"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.got) + " announced " + std::to_string(r.announced) + ": " + r.why);
        rlink::xfer::LoopEnd end;
        end.broken = r.broken;
        const rlink::xfer::Dedup d = rlink::xfer::download_kept(letters(r.got), r.announced, r.doubtful, end);
        EXPECT_EQ(d.kept, letters(r.kept));
        EXPECT_EQ(end.end_lost, r.end_lost);
        EXPECT_EQ(end.doubt, r.doubt);
    }
}
