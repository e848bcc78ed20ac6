// Vostel's ports over the output channel library: a serial port object for
// "COM1" to "COM9", an output channel for every other name.
#pragma once
#include "epl_driver.h"

namespace vostel {

class ChannelPortFactory : public PortFactory {
public:
    std::unique_ptr<Port> NewPort() override;
};

}  // namespace vostel
