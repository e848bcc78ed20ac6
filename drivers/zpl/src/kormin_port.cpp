#include "kormin_port.h"

#include "tg_channel_port.h"

namespace kormin {

// The stream goes out in large blocks: the printer has taken a label's
// commands when the label ends, and before every wait.
PortFactory ChannelPortFactory() {
    return [] { return std::make_unique<BufferedPort>(std::make_unique<tgchan::ChannelPort>()); };
}

}  // namespace kormin
