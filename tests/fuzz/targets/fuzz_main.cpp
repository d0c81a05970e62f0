// libFuzzer's entry, shared by every target. Each target defines FuzzOne in its own source, so
// that the replay test in the normal build (tests/fuzz) can feed it the same inputs.
#include <cstddef>
#include <cstdint>

int FuzzOne(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzOne(data, size);
}
