// One installed implementation of a seam interface, or the interface's own
// defaults when none is installed. The implementation is not owned.
#pragma once

namespace tg {

template <class Interface>
class Seam {
public:
    void Install(Interface* implementation) { installed_ = implementation; }
    Interface& Get() const { return installed_ ? *installed_ : Defaults(); }

private:
    static Interface& Defaults() {
        static Interface defaults;
        return defaults;
    }
    Interface* installed_ = nullptr;
};

}  // namespace tg
