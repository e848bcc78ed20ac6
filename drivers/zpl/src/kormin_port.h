// Kormin's port over the output channel library.
#pragma once
#include "zpl_driver.h"

namespace kormin {

PortFactory ChannelPortFactory();

}  // namespace kormin
