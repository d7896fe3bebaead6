// The position type of the tables: the geodesy's pos_rec (geo/pos.h) under the tables' name.
#pragma once

#include "geo/pos.h"

namespace core {

using geo::pos_rec;

}   // namespace core
