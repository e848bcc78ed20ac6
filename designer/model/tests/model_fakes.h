// Bases for the tests' fakes of the model's neighbours: every call does
// nothing and answers "none", so a fake overrides only what it watches.
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "tg_model_no_program.h"
#include "tg_model_services.h"

namespace tgtest_model {

using NullModelShell = tg::NoProgramModelShell;
using NullModelFormulas = tg::NoProgramModelFormulas;

// The program must provide every one of these calls itself.
static_assert(std::is_abstract_v<tg::ModelShell> && std::is_abstract_v<tg::ModelFormulas>, "unwired calls");

}  // namespace tgtest_model
