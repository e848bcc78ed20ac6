// The functions the encoder kit calls back into Gridello.
#pragma once
#include "dmkit.h"

namespace gridello {

const EC200Porting& Porting();
// Set by the kit's ready call at every initialise.
bool KitReady();

}  // namespace gridello
