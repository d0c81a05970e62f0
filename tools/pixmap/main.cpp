// Build-time tool: turns a text pixel map into a Windows BMP file, and optionally into
// enlarged PNG copies for the desktop, see-through where the picture is, and into square
// see-through icons for the web app.
//   vostrel-pixmap IN.txt OUT.bmp [--see-through] [--png SCALE OUT.png]...
//                  [--png-square SIDE OUT.png]...
// Exit status: 0 done, 1 a file could not be read or written, 2 bad usage or a malformed map.
// The map format is described in pixmap.h and in assets/art/README.md.
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pixmap/pixmap.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

int Usage() {
    std::cerr << "usage: vostrel-pixmap IN.txt OUT.bmp [--see-through] [--png SCALE OUT.png]...\n"
                 "                      [--png-square SIDE OUT.png]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string in = argv[1], bmp = argv[2];
    struct Png {
        int scale;  // or the side of the square
        std::string path;
        bool square;
    };
    std::vector<Png> pngs;
    bool seeThrough = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--see-through") {
            seeThrough = true;
            continue;
        }
        if ((arg != "--png" && arg != "--png-square") || i + 2 >= argc) return Usage();
        Png png{0, argv[i + 2], arg == "--png-square"};
        try {
            std::size_t used = 0;
            png.scale = std::stoi(argv[i + 1], &used);
            const int most = png.square ? 4096 : 64;
            if (argv[i + 1][used] != '\0' || png.scale < 1 || png.scale > most) return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
        pngs.push_back(png);
        i += 2;
    }

    std::ifstream file(in, std::ios::binary);
    if (!file) {
        std::cerr << "vostrel-pixmap: cannot read " << in << "\n";
        return 1;
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    pixmap::Pixmap map;
    try {
        map = pixmap::Parse(text, in);
    } catch (const pixmap::FormatError& e) {
        std::cerr << "vostrel-pixmap: " << e.what() << "\n";
        return 2;
    }

    if (!WriteFile(bmp, pixmap::EncodeBmp(map))) {
        std::cerr << "vostrel-pixmap: cannot write " << bmp << "\n";
        return 1;
    }
    for (const Png& png : pngs) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = png.square ? pixmap::EncodeSquarePng(map, png.scale)
                               : pixmap::EncodePng(map, png.scale, seeThrough);
        } catch (const std::invalid_argument& e) {
            std::cerr << "vostrel-pixmap: " << in << ": " << e.what() << "\n";
            return 2;
        }
        if (!WriteFile(png.path, bytes)) {
            std::cerr << "vostrel-pixmap: cannot write " << png.path << "\n";
            return 1;
        }
    }
    return 0;
}
