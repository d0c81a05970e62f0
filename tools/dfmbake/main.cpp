// Build-time tool for the form description:
//   vostrel-dfmbake IN OUT name=path ...
//     bakes binary files in: each "{@name}" placeholder line of IN gets the bytes of the file
//     given for name.
//   vostrel-dfmbake --names IN OUT TClass=type ...
//     writes the header of the form's names (tools/dfmbake/names.h) for the classes given.
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "tools/dfmbake/bake.h"
#include "tools/dfmbake/names.h"

namespace {

// The "key=value" arguments from `first` on; false after saying which one is not.
bool Pairs(int argc, char** argv, int first, std::map<std::string, std::string>& pairs) {
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        auto eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "vostrel-dfmbake: expected name=value, got " << arg << "\n";
            return false;
        }
        pairs[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    return true;
}

bool Write(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::cerr << "vostrel-dfmbake: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool names = argc > 1 && std::string(argv[1]) == "--names";
    const int in = names ? 2 : 1;
    if (argc < in + 2) {
        std::cerr << "usage: vostrel-dfmbake IN OUT name=path ...\n"
                     "       vostrel-dfmbake --names IN OUT TClass=type ...\n";
        return 2;
    }
    std::map<std::string, std::string> pairs;
    if (!Pairs(argc, argv, in + 2, pairs)) return 2;
    std::ifstream input(argv[in], std::ios::binary);
    if (!input) {
        std::cerr << "vostrel-dfmbake: cannot read " << argv[in] << "\n";
        return 1;
    }
    std::stringstream text;
    text << input.rdbuf();

    std::string failure;
    auto files = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        // The names do not depend on what is baked in.
        if (names) return std::vector<std::uint8_t>{};
        auto it = pairs.find(name);
        if (it == pairs.end()) return std::nullopt;
        std::ifstream f(it->second, std::ios::binary);
        if (!f) {
            failure = "cannot read " + it->second;
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
    };
    std::string out;
    try {
        out = dfmbake::Bake(text.str(), files);
        if (names) out = dfmbake::FormNames(ui::ParseDfm(out), pairs);
    } catch (const std::exception& e) {
        std::cerr << "vostrel-dfmbake: " << argv[in] << ", "
                  << (failure.empty() ? e.what() : failure) << "\n";
        return 1;
    }
    return Write(argv[in + 1], out) ? 0 : 1;
}
