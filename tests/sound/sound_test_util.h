/*
 * Builds sound banks as byte vectors and wires up components that play them. MakeStream writes the
 * records, ReadInto passes the bytes to the reader of a TKitSounds, and Chain does this for its
 * library before joining it to the audio component. A Chain sets the device factory for the whole
 * program and resets it when destroyed, so only one should be alive at a time. Tests call Start
 * after building a Chain, then Advance, and read the result through Left and Right.
 */
#pragma once
// Shared by the sound tests: the built bank, small SL10 streams made to order, and a sound
// chain (capturing device, library, audio component) standing as it does on the form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dsound/device.h"
#include "platform/rtl/stream.h"
#include "platform/ui/component.h"
#include "sound/KitSnd.h"
#include "sound/kitslib.h"

namespace soundtest {

using Bytes = std::vector<std::uint8_t>;

// Reads the file on first use and keeps it for the rest of the run. A file that cannot be opened
// gives an empty vector and no error here.
inline const Bytes& BankBytes() {
    static const Bytes bytes = [] {
        std::ifstream in(VOSTREL_SOUNDBANK_PATH, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Appends the low width bytes of v, lowest first: 11025 (0x2B11) at width 4 becomes 11 2B 00 00. A
// width above 4 would shift by 32 bits or more, which is undefined.
inline void Put(Bytes& out, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One record of a hand-made stream. dataLength is what the header claims; data is what
// follows it (the two may disagree on purpose).
struct RecordFields {
    std::uint16_t tag = 1, channels = 1;
    std::uint32_t rate = 11025;
    std::int32_t pan = 0, volume = 0;
    std::string name = "snd";
    Bytes data = Bytes(16, 0x80);
    std::optional<std::int32_t> dataLength;  // none: data.size()
};

// Writes 4 bytes of magic, a count, then for each record a 44-byte header and its data; one
// default record makes 8 + 44 + 16 = 68 bytes. The count is the caller's and need not match the
// number of records.
inline Bytes MakeStream(const char magic[4], std::int32_t count,
                        const std::vector<RecordFields>& records) {
    Bytes out(magic, magic + 4);
    Put(out, static_cast<std::uint32_t>(count), 4);
    for (const RecordFields& r : records) {
        Put(out, r.tag, 2);
        Put(out, r.channels, 2);
        Put(out, r.rate, 4);
        // Bytes per second: with 8-bit samples a frame has one byte per channel, so 11025 Hz in
        // stereo gives 22050.
        Put(out, r.rate * r.channels, 4);
        Put(out, r.channels, 2);
        Put(out, 8, 2);
        Put(out, 0, 2);
        Put(out, 0, 2);
        // The name field stays 12 bytes, a length byte and 11 characters padded with zeros. A
        // longer name is cut to 11, but the length byte is still taken from its full size.
        out.push_back(static_cast<std::uint8_t>(r.name.size()));
        for (std::size_t i = 0; i < 11; ++i)
            out.push_back(i < r.name.size() ? static_cast<std::uint8_t>(r.name[i]) : 0);
        Put(out, static_cast<std::uint32_t>(r.pan), 4);
        Put(out, static_cast<std::uint32_t>(r.volume), 4);
        Put(out,
            static_cast<std::uint32_t>(
                r.dataLength.value_or(static_cast<std::int32_t>(r.data.size()))),
            4);
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

inline Bytes MakeStream(const std::vector<RecordFields>& records) {
    return MakeStream("SL10", static_cast<std::int32_t>(records.size()), records);
}

inline void ReadInto(TKitSounds& sounds, const Bytes& bytes) {
    rtl::SpanStream stream(bytes);
    sounds.ReadData(stream);
}

// Expects `statement` to throw an rtl::Exception with exactly `message`.
#define EXPECT_RTL_MESSAGE(statement, message)                                 \
    do {                                                                       \
        try {                                                                  \
            statement;                                                         \
            ADD_FAILURE() << "no exception; expected \"" << (message) << "\""; \
        } catch (const rtl::Exception& e) {                                    \
            EXPECT_EQ(e.Message(), (message));                                 \
        }                                                                      \
    } while (0)

// The form's two sound components on an owner, over a capturing device, before Loaded.
struct Chain {
    // Shared with the capturing device; declared before owner, so it is destroyed after the
    // components.
    std::shared_ptr<std::vector<std::int16_t>> captured =
        std::make_shared<std::vector<std::int16_t>>();
    ui::Component owner{nullptr};
    TKitAudio* audio = nullptr;
    TKitSoundLib* library = nullptr;

    // A config that brings its own output, or asks for no device, is used as it is, and captured
    // then stays empty. Otherwise a capturing config replaces it, so refusePrimaryFormat has to be
    // copied across.
    explicit Chain(const Bytes& bank = BankBytes(), ds::DeviceConfig config = {}) {
        if (!config.makeOutput && !config.noDevice) {
            ds::DeviceConfig c = ds::CapturingDevice(captured);
            c.refusePrimaryFormat = config.refusePrimaryFormat;
            config = c;
        }
        ds::SetDeviceFactory(config);
        audio = owner.Own(std::make_unique<TKitAudio>(&owner));
        library = owner.Own(std::make_unique<TKitSoundLib>(&owner));
        ReadInto(library->Sounds(), bank);
        audio->SetSoundLibrary(library);
    }
    ~Chain() { ds::ResetDeviceFactory(); }

    void Start() {
        audio->Loaded();
        library->Loaded();
    }
    void Advance(std::uint32_t ms) { audio->DirectSound()->AdvanceMs(ms); }
    std::size_t Frames() const { return captured->size() / 2; }
    // Samples are interleaved, so frame 3 is at indexes 6 and 7. The frame must be below Frames(),
    // as nothing checks it.
    std::int16_t Left(std::size_t frame) const { return (*captured)[2 * frame]; }
    std::int16_t Right(std::size_t frame) const { return (*captured)[2 * frame + 1]; }
};

}  // namespace soundtest
