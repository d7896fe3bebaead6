// The text of a file being written, handed to its temporary file piece by piece as it grows, so
// that a long file is never held whole in memory. Nothing replaces the old file until keep():
// an output dropped without it (a cancelled save) removes its temporary file and leaves the old
// file as it was.
#pragma once

#include "platform/fileio.h"

#include <string>

namespace formats {

class TextOut {
public:
    explicit TextOut(const std::string& path);
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    std::string text;   // the text not yet handed over: append here

    // Hands the text over once it has grown past a piece (call after each record).
    void piece()
    {
        if (text.size() >= kPiece) hand_over();
    }
    // The rest handed over, the file flushed to the disk and put in place. False when any step
    // failed: text 2505 (or 8600 for a read-only file) has been shown and the old file is kept.
    bool keep();

private:
    static constexpr size_t kPiece = size_t(1) << 18;
    void hand_over();
    std::string path_;
    platform::AtomicFile file_;
};

}   // namespace formats
