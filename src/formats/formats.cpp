#include "formats/formats.h"

#include "formats/listwin.h"
#include "formats/selfil.h"
#include "formats/wpjobs.h"

namespace formats {

void formats_register() { wp_jobs_register(); }

void formats_reset()
{
    selfil_reset();
    wpjobs_reset();
    set_list_window(nullptr);
}

}  // namespace formats
