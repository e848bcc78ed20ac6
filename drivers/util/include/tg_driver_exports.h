// The exports of a driver plug-in: tg_driver_ordinals holds the twenty
// ordinal entry points and GetPrinterFontSize, which forward to the
// plug-in's static instance; tg_driver_prnio holds PrnIOfunction, which
// creates and drives instances of its own. Which of them the library exports
// is its .def file's choice. No exception leaves an export.
#pragma once
#include <memory>

#include "tg_driver_entry.h"

namespace tgdrv {

// Defined by each plug-in: the one instance of the ordinal exports.
DriverEntry& StaticEntry();
// Defined by each plug-in that exports PrnIOfunction: a new instance.
std::unique_ptr<DriverEntry> NewEntry();

}  // namespace tgdrv
