#include "formats/textout.h"

#include "core/save.h"

namespace formats {

TextOut::TextOut(const std::string& path) : path_(path), file_(path) { text.reserve(kPiece + 4096); }

void TextOut::hand_over()
{
    file_.write(text);   // a failure is kept by the file and reported by keep()
    text.clear();        // the room stays for the next piece
}

bool TextOut::keep()
{
    hand_over();
    if (!file_.commit()) {
        core::write_failed_box(file_, path_);
        return false;
    }
    return true;
}

}   // namespace formats
