// One-shot request for a diagnosis file at the next receive transfer; armed by a click on the
// about box's picture (app::diag_once is this flag), read and cleared by the receive jobs.
#pragma once

namespace rlink {

inline bool diag_once = false;

}   // namespace rlink
