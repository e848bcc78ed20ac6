// A driver on memory ports with the fake host, and the worked job's fields.
#pragma once
#include "fakes.h"

namespace vostel_test {

struct Job {
    MemoryPorts ports;
    FakeUi ui;
    vostel::Driver drv{ports, ui};

    explicit Job(const char* options) {
        Host() = FakeHost{};
        drv.Query(Word(options), DQ_SET_OPTIONS);
        drv.Query(reinterpret_cast<tg::PtrWord>(&FakeService), DQ_SET_SERVICE_CALLBACK);
    }
    // Everything written since the last call.
    std::string Take() {
        std::string s = ports.log->all.substr(taken_);
        taken_ = ports.log->all.size();
        return s;
    }
    // The host's set-up of a job: the whole label, its length and gap.
    void SetUp(int lengthDots, int gapTenths) {
        std::int32_t whole = 1;
        drv.Query(Word(&whole), DQ_FULL_SETUP_FLAG);
        drv.Query(0, DQ_SET_EXTRA_FILE);
        drv.Query(static_cast<tg::PtrWord>(lengthDots), DQ_SET_LABEL_SIZE);
        drv.Query(static_cast<tg::PtrWord>(gapTenths), DQ_SET_GAP_LENGTH);
    }
    // Both renderings of a label; fields() is called for each.
    template <class F> void Render(F fields) {
        while (drv.Query(0, DQ_NEXT_PASS)) fields();
    }
    std::size_t taken_ = 0;
};

// The worked label: a fixed text, a Code 128, a box and a variable text.
inline void WorkedFields(vostel::Driver& d, const char* prompt) {
    RECT hello{50, 40, 150, 60}, bar{50, 100, 300, 180}, box{20, 20, 400, 300}, var{50, 200, 300, 220};
    d.Text(&hello, "HELLO", 0, 0, 301, 351, 102, 0, 400, nullptr);
    d.BarCode(&bar, 108, 0, 2, 100, 1, 0, "12345", 0);
    d.Rectangle(&box, 3);
    d.Query(Word("PROMPT"), DQ_SET_FIELD_NAME);
    d.Query(0, DQ_FIELD_VARIABLE);
    d.Text(&var, prompt, 0, 0, 301, 351, 100, 0, 400, nullptr);
}

constexpr char kWorkedOptions[] = "TLP-2642 N47";
constexpr char kWorkedSetup[] =
    "JB\r\nWN\r\nM41,5,71\r\nI8,1,047\r\nGK\"*\"\r\n";
constexpr char kWorkedForm[] =
    "\r\nFK\"LABEL1\"\r\nFS\"LABEL1\"\r\nV00,29,N,\"PROMPT\"\r\nZT\r\nQ400,24+0\r\nR0,0\r\nS1\r\nD10\r\n"
    "A50,40,0,3,1,1,N,\"HELLO\"\r\nB50,100,0,1,2,2,80,B,\"12345\"\r\nX20,20,3,400,300\r\n"
    "A50,200,0,1,1,1,N,V00\r\n";
constexpr char kWorkedPrint[] = "FE\r\n\r\nFR\"LABEL1\"\r\nO\r\n?\r\n";

}  // namespace vostel_test
