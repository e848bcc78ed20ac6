// One installed implementation of a seam interface. Nothing stands in for a
// missing one: asking an empty seam ends the program at once, naming the
// interface, so a forgotten install cannot go unnoticed. The
// implementation is not owned.
#pragma once

#include <string>
#include <vector>

namespace tg {

// Reports that nothing was installed behind the interface `name` and ends
// the program.
[[noreturn]] void MissingWire(const char* name);

// The names of the program's seams that have nothing installed.
std::vector<std::string> MissingWires();
// Ends the program through MissingWire when any seam is empty.
void CheckWires();

// The part of a seam the start-up check walks.
class SeamSlot {
public:
    SeamSlot(const SeamSlot&) = delete;
    SeamSlot& operator=(const SeamSlot&) = delete;
    const char* Name() const { return name_; }
    bool Installed() const { return installed_ != nullptr; }

protected:
    explicit SeamSlot(const char* name);
    ~SeamSlot() = default;
    [[noreturn]] void Missing() const { MissingWire(name_); }

    void* installed_ = nullptr;

private:
    const char* name_;
};

template <class Interface>
class Seam : public SeamSlot {
public:
    explicit Seam(const char* name) : SeamSlot(name) {}
    void Install(Interface* implementation) { installed_ = implementation; }
    Interface& Get() const {
        if (!installed_) Missing();
        return *static_cast<Interface*>(installed_);
    }
    Interface* operator->() const { return &Get(); }
    Interface& operator*() const { return Get(); }
};

}  // namespace tg
