#pragma once
// Functions a test registers as a module would, through the program's
// context: taken out again when the test ends, and the stand-ins they took
// over put back, so that the next test meets the program's registrations.
#include "app/module_context.h"
#include "model/function_registry.h"

#include <set>
#include <string>
#include <vector>

namespace kvn::test {

class ScopedFunctions {
public:
    explicit ScopedFunctions(std::vector<FunctionRegistration> functions, const std::string& group = "Tests")
        : registry_(*programContext().functions)
    {
        for (const FunctionRegistration& function : functions) {
            const FunctionRegistration* known = registry_.find(function.name);
            if (known && known->role == FunctionRole::StandIn)
                standIns_.push_back(*known);
            if (!known || known->role == FunctionRole::StandIn)
                added_.push_back(function.name);
        }
        registry_.add(group, std::move(functions));
    }
    ~ScopedFunctions()
    {
        for (const std::string& name : added_)
            registry_.remove(name);
        for (const FunctionRegistration& standIn : standIns_)
            registry_.add(standIn.category, {standIn});
    }
    ScopedFunctions(const ScopedFunctions&) = delete;
    ScopedFunctions& operator=(const ScopedFunctions&) = delete;

private:
    FunctionRegistry& registry_;
    std::vector<std::string> added_;
    std::vector<FunctionRegistration> standIns_;
};

// Takes out of the program's registry, when it ends, every function
// registered while it lived: what a module init that a test runs on an
// engine of its own registered, with steps that reach that engine.
class RegistrationScope {
public:
    RegistrationScope() : registry_(*programContext().functions)
    {
        for (const FunctionRegistration& function : registry_.functions())
            before_.insert(function.name);
    }
    ~RegistrationScope()
    {
        std::vector<std::string> added;
        for (const FunctionRegistration& function : registry_.functions())
            if (!before_.count(function.name))
                added.push_back(function.name);
        for (const std::string& name : added)
            registry_.remove(name);
    }
    RegistrationScope(const RegistrationScope&) = delete;
    RegistrationScope& operator=(const RegistrationScope&) = delete;

private:
    FunctionRegistry& registry_;
    std::set<std::string> before_;
};

}  // namespace kvn::test
