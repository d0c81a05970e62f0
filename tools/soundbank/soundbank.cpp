// Build-time tool: synthesises the game's 13 sounds and writes them as one SL10 sound library.
//   vostrel-soundbank OUT.sl10 [--wav DIR]
// With --wav it also writes every sound as DIR/<index>_<name>.wav, for listening.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "game/sounds.h"
#include "synth.h"

namespace {

struct Entry {
    GameSound sound;
    const char* name;
    std::uint16_t channels;
    std::uint32_t rate;
    std::int32_t volume;
    std::int32_t bytes;
    bank::Rendered (*recipe)(std::size_t, double);
    // How hard a roar is driven into its ceiling (kMixCeiling); 0 limits it cleanly.
    double drive = 0;
};

// Stream order is the game's sound numbering.
constexpr Entry kBank[] = {
    {GameSound::MineLaunch, "Hit_mape", 1, 11025, -842, 8640, bank::MineLaunch},
    {GameSound::BigExplosion, "Explo1", 2, 22050, 0, 111982, bank::BigExplosion, 2},
    {GameSound::SonarPing, "Sonar2", 1, 22050, -1737, 50977, bank::SonarPing},
    {GameSound::GunReport, "105_mm", 2, 22050, -1842, 55534, bank::GunReport},
    {GameSound::Ducks, "Ducks", 2, 22050, -1316, 21420, bank::Ducks},
    {GameSound::Surf, "Amb7", 1, 22050, 0, 57088, bank::Surf, 1},
    {GameSound::SubmarineBlast, "Explod02", 1, 11025, -1000, 29710, bank::SubmarineBlast},
    {GameSound::NewGameTune, "Vostrel2", 1, 22050, 0, 143338, bank::NewGameTune},
    {GameSound::Hit, "dead5", 1, 11025, -1421, 11025, bank::Hit},
    {GameSound::MachineGun, "50_cal", 2, 22050, -842, 59776, bank::MachineGun},
    {GameSound::Cry, "Die_b", 1, 11025, -947, 8256, bank::Cry},
    {GameSound::EngineLoop, "engine", 1, 11025, -1000, 30312, bank::EngineLoop},
    {GameSound::DepthCharge, "dead1", 1, 11025, 0, 27338, bank::DepthCharge, 1.3},
};
static_assert(std::size(kBank) == kGameSoundCount);
// Checks at compile time that each entry sits at the position its enum value names. Entries
// swapped by mistake would otherwise play under each other's numbers.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kBank); ++i) {
        if (static_cast<std::size_t>(kBank[i].sound) != i) return false;
    }
    return true;
}());
// The stream: "SL10", the count, then per sound a 20-byte format block, the name (length byte
// and 11 characters), pan, volume and size (4 bytes each) and the samples.
constexpr std::size_t kHeaderBytes = 8;
// Format block, name field and three 4-byte numbers: 44 bytes ahead of each sound's samples.
constexpr std::size_t kRecordBytes = 20 + 12 + 3 * 4;
// The size the finished bank must have, worked out from the table alone: 8 + 13 * 44 + 615396
// sample bytes = 615976. main compares its output with this.
constexpr std::size_t kStreamBytes = [] {
    std::size_t total = kHeaderBytes;
    for (const Entry& e : kBank) total += kRecordBytes + static_cast<std::size_t>(e.bytes);
    return total;
}();

// The cry's record was saved over an older, longer name and with stray padding; the bytes
// stay in the bank so that a library read and written again shows it keeps them.
constexpr GameSound kWornRecord = GameSound::Cry;
// Only the bytes past the end of the current name are used. "Die_b" fills the first five places,
// so 'o', 'd', 'y', '0', '1' and 0 follow it.
constexpr char kWornNameBytes[11] = {'D', 'i', 'e', '_', 'b', 'o', 'd', 'y', '0', '1', 0};
// Takes the place of the two zero bytes that bring the 18 bytes of format fields up to 20.
constexpr std::uint8_t kWornPadding[2] = {0x83, 0x85};

// Low byte first, as in Put32: there 11025 (0x2B11) becomes 11 2B 00 00.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The loudest a sound may peak in the mix at its stored volume: a quarter of full scale, so
// that four sounds playing at once stay below it even where all their peaks meet.
constexpr double kMixCeiling = 8191;

// Silence is 128, the middle of the unsigned range; 1.0 gives 255 and -1.0 gives 1. Louder input
// is clamped before the cast, which would otherwise wrap it round to the opposite extreme.
std::uint8_t ToUnsigned8(float x) {
    long v = std::lround(128.0 + 127.0 * x);
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The sound's sample bytes: 8-bit unsigned, channels interleaved.
std::vector<std::uint8_t> Render(const Entry& e) {
    const std::size_t frames = static_cast<std::size_t>(e.bytes) / e.channels;
    bank::Rendered r = e.recipe(frames, e.rate);
    // The mix takes a step of the 8-bit range as 256 at 0 dB.
    const double gain = std::pow(10.0, e.volume / 2000.0);
    const double ceiling = std::min(127.0, std::floor(kMixCeiling / (256.0 * gain))) / 127.0;
    if (e.drive > 0)
        bank::Squash(r, ceiling, e.drive, e.rate);
    else
        bank::Limit(r, ceiling, e.rate);
    if (r.left.size() != frames || (e.channels == 2 && r.right.size() != frames)) {
        std::cerr << "vostrel-soundbank: recipe for " << e.name << " gave the wrong length\n";
        std::exit(1);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(e.bytes));
    for (std::size_t i = 0; i < frames; ++i) {
        bytes.push_back(ToUnsigned8(r.left[i]));
        if (e.channels == 2) bytes.push_back(ToUnsigned8(r.right[i]));
    }
    return bytes;
}

// Writes a plain PCM WAV with the same samples as the bank. The volume from the table is not
// applied, so the file plays at the level the recipe gave.
void WriteWav(const std::string& path, const Entry& e, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // Counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples.
    Put32(out, static_cast<std::uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, e.channels);
    Put32(out, e.rate);
    // Bytes per second; with one byte per sample this is simply rate times channels, 44100 for
    // 22050 Hz stereo.
    Put32(out, e.rate * e.channels);
    Put16(out, e.channels);
    Put16(out, 8);
    tag("data");
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--wav") == 0)) {
        std::cerr << "usage: vostrel-soundbank OUT.sl10 [--wav DIR]\n";
        return 2;
    }
    // The whole bank is built in memory, so its size can be checked before the output file is
    // opened.
    std::vector<std::uint8_t> out;
    for (char c : {'S', 'L', '1', '0'}) out.push_back(static_cast<std::uint8_t>(c));
    Put32(out, static_cast<std::uint32_t>(std::size(kBank)));
    for (const Entry& e : kBank) {
        std::vector<std::uint8_t> data = Render(e);
        const bool worn = e.sound == kWornRecord;
        Put16(out, 1);  // PCM
        Put16(out, e.channels);
        Put32(out, e.rate);
        Put32(out, e.rate * e.channels);
        Put16(out, e.channels);  // block alignment
        Put16(out, 8);
        Put16(out, 0);  // extra size
        out.push_back(worn ? kWornPadding[0] : 0);
        out.push_back(worn ? kWornPadding[1] : 0);
        const std::size_t nameLength = std::strlen(e.name);
        out.push_back(static_cast<std::uint8_t>(nameLength));
        // The name field always takes 11 bytes, whatever the length byte says. A longer name would
        // be cut while its length byte still gave the full length, so names must stay within 11
        // characters.
        for (std::size_t i = 0; i < 11; ++i) {
            char c = i < nameLength ? e.name[i] : (worn ? kWornNameBytes[i] : 0);
            out.push_back(static_cast<std::uint8_t>(c));
        }
        Put32(out, 0);  // pan: centre
        // A negative volume is stored in two's complement: -842 becomes B6 FC FF FF.
        Put32(out, static_cast<std::uint32_t>(e.volume));
        // Equals data.size(), since Render produces frames times channels bytes; a reader needs it
        // to find the next record.
        Put32(out, static_cast<std::uint32_t>(e.bytes));
        out.insert(out.end(), data.begin(), data.end());
        // Gives names such as DIR/4_Ducks.wav. The directory must already exist, as opening a file
        // does not create it.
        if (argc == 4)
            WriteWav(std::string(argv[3]) + "/" + std::to_string(static_cast<int>(e.sound)) + "_" +
                         e.name + ".wav",
                     e, data);
    }
    // Catches a record layout that no longer agrees with kRecordBytes, for example after a field
    // is added in the loop but not in the constant.
    if (out.size() != kStreamBytes) {
        std::cerr << "vostrel-soundbank: the bank came out " << out.size() << " bytes, not "
                  << kStreamBytes << "\n";
        return 1;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A stream that failed to open stays failed through the write, so a bad path is caught here as
    // well.
    if (!file) {
        std::cerr << "vostrel-soundbank: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
