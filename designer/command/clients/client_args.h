// The command line both clients share: options "-k value" and the steps
// "-x command" (execute) and "-r item" (request), in the order given.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tgclient {

struct Step {
    bool execute;
    std::string text;
};

struct ClientArgs {
    std::map<std::string, std::string> options;
    std::vector<Step> steps;
    std::string Option(const std::string& key, const std::string& fallback) const {
        auto at = options.find(key);
        return at == options.end() ? fallback : at->second;
    }
};

// false when an option lacks its value, is not one of allowed, or no step is given.
inline bool ReadClientArgs(int argc, char** argv, const std::string& allowed, ClientArgs& out) {
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (key.size() != 2 || key[0] != '-' || i + 1 >= argc) return false;
        std::string value = argv[++i];
        if (key == "-x" || key == "-r")
            out.steps.push_back({key == "-x", value});
        else if (allowed.find(key[1]) != std::string::npos)
            out.options[key] = value;
        else
            return false;
    }
    return !out.steps.empty();
}

}  // namespace tgclient
