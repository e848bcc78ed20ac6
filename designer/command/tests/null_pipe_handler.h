// A base for the tests' pipe handlers that do not count their clients.
#pragma once
#include <type_traits>

#include "tg_pipe.h"

namespace tgtest_command {

struct NullPipeEvents : tgcmd::PipeHandler {
    void ClientEvent(int) override {}
};

// What a handler does with an execute or a request stays its own.
static_assert(std::is_abstract_v<NullPipeEvents>, "Execute and Request stay the handler's own");

}  // namespace tgtest_command
