// Build-time tool: bakes binary files into the form description.
//   vostrel-dfmbake IN OUT name=path ...
// Each "{@name}" placeholder line of IN gets the bytes of the file given for name.
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "tools/dfmbake/bake.h"

// Returns 2 for a wrong command line and 1 when a file cannot be read, baked or written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vostrel-dfmbake IN OUT name=path ...\n";
        return 2;
    }
    std::map<std::string, std::string> paths;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        // Splits at the first '=', so a path may contain more of them.
        auto eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "vostrel-dfmbake: expected name=path, got " << arg << "\n";
            return 2;
        }
        // A name given twice keeps the later path.
        paths[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    // Binary mode keeps line endings as they are; the output needs it too, since it carries raw
    // bytes.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "vostrel-dfmbake: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    // A FileSource can only answer "nothing", so the reason for an unreadable file is kept here.
    // It stays empty for an unknown name, and then Bake's message with the line number is shown.
    std::string failure;
    auto files = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        auto it = paths.find(name);
        if (it == paths.end()) return std::nullopt;
        std::ifstream f(it->second, std::ios::binary);
        if (!f) {
            failure = "cannot read " + it->second;
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
    };
    std::string baked;
    try {
        baked = dfmbake::Bake(text.str(), files);
    } catch (const std::exception& e) {
        std::cerr << "vostrel-dfmbake: " << argv[1] << ", "
                  << (failure.empty() ? e.what() : failure) << "\n";
        return 1;
    }
    // Opened only after baking has succeeded, so a failed bake leaves an existing output file
    // untouched.
    std::ofstream out(argv[2], std::ios::binary);
    out << baked;
    // Flushing first brings out write errors that buffering would still hide.
    if (!out.flush()) {
        std::cerr << "vostrel-dfmbake: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
