// The one instance of a window: made on first use, destroyed when it is unloaded. A window
// whose Form_Load belongs to its creation names OnCreate::form_load and gets it run right after
// the constructor. The window makes the template a friend, so its constructor stays private.
#pragma once

namespace platform {

enum class OnCreate { nothing, form_load };

template <class T, OnCreate on_create = OnCreate::nothing>
class SingleInstance {
public:
    static T& instance()
    {
        if (!inst_) {
            inst_ = new T();
            if constexpr (on_create == OnCreate::form_load) inst_->Form_Load();
        }
        return *inst_;
    }
    static bool loaded() { return inst_ != nullptr; }
    static void unload()
    {
        delete inst_;
        inst_ = nullptr;
    }

protected:
    static inline T* inst_ = nullptr;
};

}   // namespace platform
