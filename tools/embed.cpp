// Build-time tool: writes an assembly file that includes each resource's bytes and a C++
// table that names them, for rtl::FindResource.
//   vostrel-embed OUT.S OUT.cpp name=path ...
//   vostrel-embed --cpp OUT.cpp name=path ...
// The second form writes the bytes as C++ arrays, for targets whose assembler has no
// .incbin (WebAssembly).
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Resource {
    std::string name, path;
};

// Checks every argument before any output file is opened, so a bad one leaves earlier output as it
// was. With no pairs given the list is empty, which is not an error.
std::optional<std::vector<Resource>> ReadArguments(int first, int argc, char** argv) {
    std::vector<Resource> resources;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first '=' ends the name; later ones belong to the path.
        const auto eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "vostrel-embed: expected name=path, got " << arg << "\n";
            return std::nullopt;
        }
        Resource r{arg.substr(0, eq), arg.substr(eq + 1)};
        // Opened only to test that the file can be read; the temporary stream closes at once.
        if (!std::ifstream(r.path)) {
            std::cerr << "vostrel-embed: cannot read " << r.path << "\n";
            return std::nullopt;
        }
        resources.push_back(std::move(r));
    }
    return resources;
}

// The lookup by name; span(i) is the C++ expression of resource i's bytes.
template <typename Span>
void WriteLookup(std::ostream& cpp, const std::vector<Resource>& resources, Span span) {
    // The generated function compares the names in the order of the arguments, so the first of two
    // equal names wins. An unknown name gives an empty span.
    cpp << "namespace rtl {\nstd::span<const std::uint8_t> FindResource(std::string_view name) "
           "{\n";
    for (std::size_t i = 0; i < resources.size(); ++i)
        cpp << "    if (name == \"" << resources[i].name << "\") return " << span(i) << ";\n";
    cpp << "    return {};\n}\n}  // namespace rtl\n";
}

int WriteArrays(const char* cppPath, const std::vector<Resource>& resources) {
    std::ofstream cpp(cppPath);
    cpp << "#include <cstdint>\n#include <span>\n#include <string_view>\n\nnamespace {\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        std::ifstream in(resources[i].path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        // Arrays are numbered because a resource name such as "Icon.bmp" is not a valid C++
        // identifier. The lookup must use the same index.
        cpp << "alignas(16) const std::uint8_t res" << i << "[] = {";
        // Bytes are cast to unsigned so that they print as numbers and not as characters. A new
        // line starts after every 32.
        for (std::size_t k = 0; k < bytes.size(); ++k)
            cpp << (k % 32 == 0 ? "\n" : "") << static_cast<unsigned>(bytes[k]) << ",";
        // A trailing zero, as the assembly form has, keeps empty files valid arrays.
        cpp << "0};\n";
    }
    cpp << "}  // namespace\n\n";
    WriteLookup(cpp, resources, [](std::size_t i) {
        const std::string n = std::to_string(i);
        // Takes off the trailing zero: a file of 3 bytes has sizeof 4 and length 3, and an empty
        // file has length 0.
        return "{res" + n + ", sizeof(res" + n + ") - 1}";
    });
    return cpp ? 0 : 2;
}

int WriteAssembly(const char* sPath, const char* cppPath, const std::vector<Resource>& resources) {
    std::ofstream s(sPath), cpp(cppPath);
    // Data only, so as fit for control-flow protection as the code it is linked with: without
    // the mark the linker would take the protection off the whole program.
    s << "#ifdef __CET__\n#include <cet.h>\n#endif\n";
    s << "  .section .rodata\n";
    for (std::size_t n = 0; n < resources.size(); ++n) {
        s << "  .balign 16\n  .global vostrel_res_" << n << "\nvostrel_res_" << n << ":\n"
          << "  .incbin \"" << resources[n].path << "\"\n  .global vostrel_res_" << n
          << "_end\nvostrel_res_" << n << "_end:\n  .byte 0\n";
    }
    s << "  .section .note.GNU-stack,\"\",@progbits\n";
    cpp << "#include <cstdint>\n#include <span>\n#include <string_view>\n\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        cpp << "extern \"C\" const std::uint8_t vostrel_res_" << i << "[], vostrel_res_" << i
            << "_end[];\n";
    }
    cpp << "\n";
    WriteLookup(cpp, resources, [](std::size_t i) {
        const std::string n = "vostrel_res_" + std::to_string(i);
        return "{" + n + ", static_cast<std::size_t>(" + n + "_end - " + n + ")}";
    });
    return s && cpp ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vostrel-embed OUT.S OUT.cpp name=path ...\n"
                     "       vostrel-embed --cpp OUT.cpp name=path ...\n";
        return 2;
    }
    // The pairs start at index 3 in both forms, since "--cpp" takes the place of the first output
    // path.
    const auto resources = ReadArguments(3, argc, argv);
    if (!resources) return 2;
    if (std::string(argv[1]) == "--cpp") return WriteArrays(argv[2], *resources);
    return WriteAssembly(argv[1], argv[2], *resources);
}
