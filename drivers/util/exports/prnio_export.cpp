// PrnIOfunction, on the instances it creates.
#include "tg_driver_exports.h"

namespace {

tgdrv::InstanceTable& Instances() {
    static tgdrv::InstanceTable table;
    return table;
}

}  // namespace

extern "C" std::intptr_t WINAPI PrnIOfunction(PrnIORecord* record) {
    return tgdrv::PrnIOCall(record, Instances(), tgdrv::NewEntry);
}
