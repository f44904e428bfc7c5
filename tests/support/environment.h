/*
 * Overrides an environment variable while the object lives, then puts back the earlier value or
 * its absence.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets or unsets an environment variable for one scope.
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* name, const char* value) : name_(name) {
        // Copied, because changing the environment may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    ~TEnvironmentVariable() { Set(old_ ? old_->c_str() : nullptr); }
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    void Set(const char* value) {
#ifdef _WIN32
        _putenv_s(name_, value ? value : ""); // an empty value removes the variable
#else
        if (value) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
#endif
    }

    // Not copied: the name must outlive this object, since the destructor uses it.
    const char* name_;
    std::optional<std::string> old_;
};
