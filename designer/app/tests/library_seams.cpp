// The test programs that drive Tagdesk.exe write and read label files with
// the designer's libraries in their own process, where no program is
// installed around them: each test starts with the libraries' no-program
// bases installed.
#include "tg_each_test.h"
#include "tg_files_no_program.h"
#include "tg_model_no_program.h"

namespace {

const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramFiles>();

}  // namespace
