// Build-time tool for the form description:
//   vostrel-dfmbake IN OUT name=path ...
//     bakes binary files in: each "{@name}" placeholder line of IN gets the bytes of the file
//     given for name.
//   vostrel-dfmbake --base IN OUT TABLE ...
//     writes the base class of the form's class (tools/dfmbake/form_base.h), with the types of
//     the class tables given; the paths are written into it as given, from the top of the tree.
//     OUT is left alone when it already reads so.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/dfmbake/bake.h"
#include "tools/dfmbake/form_base.h"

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

std::optional<std::string> Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

// IN OUT name=path ...: the description with the files baked in.
int BakeFiles(int argc, char** argv) {
    std::map<std::string, std::string> files;
    if (!Pairs(argc, argv, 3, files)) return 2;
    std::optional<std::string> text = Read(argv[1]);
    if (!text) {
        std::cerr << "vostrel-dfmbake: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string failure;
    auto source = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        std::ifstream f(it->second, std::ios::binary);
        if (!f) {
            failure = "cannot read " + it->second;
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
    };
    std::string out;
    try {
        out = dfmbake::Bake(*text, source);
    } catch (const std::exception& e) {
        std::cerr << "vostrel-dfmbake: " << argv[1] << ", "
                  << (failure.empty() ? e.what() : failure) << "\n";
        return 1;
    }
    return Write(argv[2], out) ? 0 : 1;
}

// --base: the form class's base from the description and the class tables.
int WriteBase(int argc, char** argv) {
    const char* in = argv[2];
    const char* out = argv[3];
    dfmbake::ClassTypes types;
    dfmbake::BaseSources sources{in, {}};
    for (int i = 4; i < argc; ++i) {
        std::optional<std::string> table = Read(argv[i]);
        if (!table) {
            std::cerr << "vostrel-dfmbake: cannot read " << argv[i] << "\n";
            return 1;
        }
        dfmbake::ReadClassTable(*table, types);
        sources.tables.push_back(argv[i]);
    }
    std::optional<std::string> description = Read(in);
    if (!description) {
        std::cerr << "vostrel-dfmbake: cannot read " << in << "\n";
        return 1;
    }
    std::string text;
    try {
        // The placeholders are baked empty: the names do not depend on what is baked in.
        auto empty = [](const std::string&) { return std::vector<std::uint8_t>{}; };
        text = dfmbake::FormBase(ui::ParseDfm(dfmbake::Bake(*description, empty)), types, sources);
    } catch (const std::exception& e) {
        std::cerr << "vostrel-dfmbake: " << in << ", " << e.what() << "\n";
        return 1;
    }
    if (Read(out) == text) return 0;
    return Write(out, text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--base") {
        if (argc >= 5) return WriteBase(argc, argv);
    } else if (argc >= 3) {
        return BakeFiles(argc, argv);
    }
    std::cerr << "usage: vostrel-dfmbake IN OUT name=path ...\n"
                 "       vostrel-dfmbake --base IN OUT TABLE ...\n";
    return 2;
}
