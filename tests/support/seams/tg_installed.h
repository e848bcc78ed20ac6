// A no-program base installed behind its setter for its life.
#pragma once

namespace tgtest {

template <class Base, auto Set>
struct Installed : Base {
    Installed() { Set(this); }
    ~Installed() { Set(nullptr); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

}  // namespace tgtest
