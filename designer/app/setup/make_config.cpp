// Writes the default configuration file: printer slot 0 holds the ZPL
// driver, printing to the file given.
//   make_config <configuration file> <driver> <port> [alias]
#include <cstdio>
#include <cstring>
#include <string>

#include "tg_config.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_config <configuration file> <driver> <port> [alias]\n");
        return 2;
    }
    const std::string port = argv[3];
    if (port.size() >= tg::kSlotTextSize) {
        std::fprintf(stderr, "make_config: the port name is longer than %u characters: %s\n",
                     static_cast<unsigned>(tg::kSlotTextSize - 1), port.c_str());
        return 1;
    }
    tg::ConfigRecord rec{};
    std::memcpy(rec.stamp, "L5", 2);
    tg::PrinterSlot slot;
    slot.driverName = argv[2];
    slot.device = port;
    slot.alias = argc > 4 ? argv[4] : "";
    tg::SetPrinterSlot(rec, 0, slot);
    tg::ConfigRecord check{};
    if (!tg::WriteConfigFile(argv[1], rec) || tg::ReadConfigFile(argv[1], check) != tg::kConfigOk ||
        tg::GetPrinterSlot(check, 0).device != port) {
        std::fprintf(stderr, "make_config: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
