// The start of a print test: the recording driver bound through host, the
// run's state reset and a new, empty label in the model.
#pragma once
#include <gtest/gtest.h>

#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_print_host.h"
#include "tg_print_run.h"

namespace printtest {

inline void BindRecordingDriverOnANewLabel(tgprint::PrintHost* host) {
    tgprint::SetPrintHost(host);
    tgprint::ResetRunState();
    ASSERT_EQ(tgprint::LoadPrinterDriverByName("TESTORD"), 1);
    tg::ResetModel();
    tg::ResetDoc();
    tg::NewLabel();
}

}  // namespace printtest
