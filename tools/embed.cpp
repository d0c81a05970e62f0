// Build-time tool: writes an assembly file that includes each resource's bytes and a C++
// table that names them, for rtl::FindResource.
//   vostrel-embed OUT.S OUT.cpp name=path ...
//   vostrel-embed --cpp OUT.cpp name=path ...
// The second form writes the bytes as C++ arrays, for targets whose assembler has no
// .incbin (WebAssembly).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int WriteArrays(int argc, char** argv) {
    std::ofstream cpp(argv[2]);
    std::vector<std::string> names;
    cpp << "#include <cstdint>\n#include <span>\n#include <string_view>\n\nnamespace {\n";
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        auto eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "vostrel-embed: expected name=path, got " << arg << "\n";
            return 2;
        }
        std::ifstream in(arg.substr(eq + 1), std::ios::binary);
        if (!in) {
            std::cerr << "vostrel-embed: cannot read " << arg.substr(eq + 1) << "\n";
            return 2;
        }
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        cpp << "alignas(16) const std::uint8_t res" << names.size() << "[] = {";
        for (std::size_t k = 0; k < bytes.size(); ++k)
            cpp << (k % 32 == 0 ? "\n" : "") << static_cast<unsigned>(bytes[k]) << ",";
        // A trailing zero, as the assembly form has, keeps empty files valid arrays.
        cpp << "0};\n";
        names.push_back(arg.substr(0, eq));
    }
    cpp << "}  // namespace\n\nnamespace rtl {\nstd::span<const std::uint8_t> "
           "FindResource(std::string_view name) {\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        cpp << "    if (name == \"" << names[i] << "\") return {res" << i << ", sizeof(res" << i
            << ") - 1};\n";
    }
    cpp << "    return {};\n}\n}  // namespace rtl\n";
    return cpp ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vostrel-embed OUT.S OUT.cpp name=path ...\n"
                     "       vostrel-embed --cpp OUT.cpp name=path ...\n";
        return 2;
    }
    if (std::string(argv[1]) == "--cpp") return WriteArrays(argc, argv);
    std::ofstream s(argv[1]), cpp(argv[2]);
    std::vector<std::string> names;
    s << "  .section .rodata\n";
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        auto eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "vostrel-embed: expected name=path, got " << arg << "\n";
            return 2;
        }
        std::string name = arg.substr(0, eq), path = arg.substr(eq + 1);
        if (!std::ifstream(path)) {
            std::cerr << "vostrel-embed: cannot read " << path << "\n";
            return 2;
        }
        int n = static_cast<int>(names.size());
        s << "  .balign 16\n  .global vostrel_res_" << n << "\nvostrel_res_" << n << ":\n"
          << "  .incbin \"" << path << "\"\n  .global vostrel_res_" << n << "_end\nvostrel_res_"
          << n << "_end:\n  .byte 0\n";
        names.push_back(name);
    }
    s << "  .section .note.GNU-stack,\"\",@progbits\n";
    cpp << "#include <cstdint>\n#include <span>\n#include <string_view>\n\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        cpp << "extern \"C\" const std::uint8_t vostrel_res_" << i << "[], vostrel_res_" << i
            << "_end[];\n";
    }
    cpp << "\nnamespace rtl {\nstd::span<const std::uint8_t> FindResource(std::string_view name) "
           "{\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        cpp << "    if (name == \"" << names[i] << "\") return {vostrel_res_" << i
            << ", static_cast<std::size_t>(vostrel_res_" << i << "_end - vostrel_res_" << i
            << ")};\n";
    }
    cpp << "    return {};\n}\n}  // namespace rtl\n";
    return 0;
}
