// One installed implementation of a seam interface, or the interface's own
// defaults when none is installed (Fallback's, for an interface without
// defaults). The implementation is not owned.
#pragma once

namespace tg {

template <class Interface, class Fallback = Interface>
class Seam {
public:
    void Install(Interface* implementation) { installed_ = implementation; }
    Interface& Get() const { return installed_ ? *installed_ : Defaults(); }

private:
    static Interface& Defaults() {
        static Fallback defaults;
        return defaults;
    }
    Interface* installed_ = nullptr;
};

}  // namespace tg
