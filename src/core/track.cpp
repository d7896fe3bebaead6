#include "core/track.h"

namespace core {

void track_resize(int anz)
{
    if (anz < -1) anz = -1;
    track_anz = anz;
    track_pts.resize(size_t(anz + 1));
    if (hook_track_anz_changed) hook_track_anz_changed();
}

bool track_full() { return track_anz >= track_max_index; }

}  // namespace core
