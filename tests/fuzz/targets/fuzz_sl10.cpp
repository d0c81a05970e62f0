// Any bytes as a sound library stream. Reading may fail only with the library's own errors and
// then leaves the list empty; a list that reads must write back exactly the bytes it was read
// from, up to the end of its last record, and a copy of it must write the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "sound/kitslib.h"

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "fuzz_sl10: %s\n", what);
    std::abort();
}

std::vector<std::uint8_t> Written(const TKitSounds& list) {
    rtl::MemoryStream out;
    list.WriteData(out);
    return out.Bytes();
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    rtl::SpanStream in(std::span<const std::uint8_t>(data, size));
    TKitSounds list;
    try {
        list.ReadData(in);
    } catch (const rtl::Exception&) {
        if (list.Count() != 0) Fault("a failed read left records behind");
        return 0;
    }

    std::int32_t count;
    std::memcpy(&count, data + 4, 4);
    if (list.Count() != count) Fault("the list does not hold the count the stream gives");
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (list.GetSound(i).Size <= 0 || !list.GetSound(i).Data) Fault("a record without data");
    }

    std::vector<std::uint8_t> bytes = Written(list);
    if (static_cast<std::int64_t>(bytes.size()) != in.Position())
        Fault("the written stream is not as long as what was read");
    if (bytes.size() > size || std::memcmp(bytes.data(), data, bytes.size()) != 0)
        Fault("the written stream differs from what was read");

    TKitSounds copy;
    copy.Assign(list);
    if (copy.Count() != list.Count() || Written(copy) != bytes)
        Fault("a copy writes differently from its source");
    list.Clear();
    if (Written(copy) != bytes) Fault("a copy shares data with its cleared source");
    return 0;
}
