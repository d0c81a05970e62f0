// The synthesised bank: its stream checked field by field by a parser of its own, and read
// and written back by the library byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/sound/sound_test_util.h"

namespace {

using soundtest::BankBytes;

struct Expected {
    const char* name;
    std::uint16_t channels;
    std::uint32_t rate;
    std::int32_t volume;
    std::int32_t bytes;
    int ms;
};

const Expected kTable[13] = {
    {"Hit_mape", 1, 11025, -842, 8640, 784},    {"Explo1", 2, 22050, 0, 111982, 2539},
    {"Sonar2", 1, 22050, -1737, 50977, 2312},   {"105_mm", 2, 22050, -1842, 55534, 1259},
    {"Ducks", 2, 22050, -1316, 21420, 486},     {"Amb7", 1, 22050, 0, 57088, 2589},
    {"Explod02", 1, 11025, -1000, 29710, 2695}, {"Vostrel2", 1, 22050, 0, 143338, 6501},
    {"dead5", 1, 11025, -1421, 11025, 1000},    {"50_cal", 2, 22050, -842, 59776, 1355},
    {"Die_b", 1, 11025, -947, 8256, 749},       {"engine", 1, 11025, -1000, 30312, 2749},
    {"dead1", 1, 11025, 0, 27338, 2480},
};

std::uint32_t U(const soundtest::Bytes& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

std::int32_t S32(const soundtest::Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(U(b, at, 4));
}

TEST(SoundBankTest, StreamHoldsTheThirteenSoundsOfTheTable) {
    const soundtest::Bytes& bank = BankBytes();
    ASSERT_EQ(bank.size(), 615976u);
    EXPECT_EQ(std::string(bank.begin(), bank.begin() + 4), "SL10");
    ASSERT_EQ(S32(bank, 4), 13);
    std::size_t at = 8;
    std::int64_t totalData = 0;
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(kTable[i].name);
        const Expected& e = kTable[i];
        if (i == 0) {
            EXPECT_EQ(at, 8u);
        }
        if (i == 1) {
            EXPECT_EQ(at, 8692u);
        }
        EXPECT_EQ(U(bank, at + 0, 2), 1u);  // PCM
        EXPECT_EQ(U(bank, at + 2, 2), e.channels);
        EXPECT_EQ(U(bank, at + 4, 4), e.rate);
        EXPECT_EQ(U(bank, at + 8, 4), e.rate * e.channels);
        EXPECT_EQ(U(bank, at + 12, 2), e.channels);  // block alignment
        EXPECT_EQ(U(bank, at + 14, 2), 8u);
        EXPECT_EQ(U(bank, at + 16, 2), 0u);
        const std::size_t nameLength = bank[at + 20];
        EXPECT_EQ(std::string(bank.begin() + at + 21, bank.begin() + at + 21 + nameLength), e.name);
        EXPECT_EQ(S32(bank, at + 32), 0);  // centre
        EXPECT_EQ(S32(bank, at + 36), e.volume);
        ASSERT_EQ(S32(bank, at + 40), e.bytes);
        const std::int64_t bytesPerSecond = static_cast<std::int64_t>(e.rate) * e.channels;
        EXPECT_EQ((e.bytes * 1000 + bytesPerSecond / 2) / bytesPerSecond, e.ms);

        // The worn record keeps its padding and the rest of an older name; the others are clean.
        const bool worn = i == 10;
        EXPECT_EQ(bank[at + 18], worn ? 0x83 : 0);
        EXPECT_EQ(bank[at + 19], worn ? 0x85 : 0);
        bool leftover = false;
        for (std::size_t k = 21 + nameLength; k < 32; ++k) leftover |= bank[at + k] != 0;
        EXPECT_EQ(leftover, worn);

        // Sound, not silence, and never pinned at the ends of the 8-bit range for long. A sound
        // at 0 dB peaks at 31 steps of the 128 (a quarter of full scale in the mix), so loud is
        // beyond 24 of them.
        int loud = 0, pinned = 0;
        for (std::int32_t k = 0; k < e.bytes; ++k) {
            std::uint8_t s = bank[at + 44 + k];
            loud += s < 104 || s > 152;
            pinned += s == 0 || s == 255;
        }
        EXPECT_GT(loud, e.bytes / 100);
        EXPECT_LT(pinned, 8);

        totalData += e.bytes;
        at += 44 + static_cast<std::size_t>(e.bytes);
    }
    EXPECT_EQ(totalData, 615396);
    EXPECT_EQ(at, bank.size());
}

TEST(SoundBankTest, EngineJoinsItselfWithoutAStep) {
    const soundtest::Bytes& bank = BankBytes();
    std::size_t at = 8;
    for (int i = 0; i < 11; ++i) at += 44 + static_cast<std::size_t>(S32(bank, at + 40));
    const std::size_t n = static_cast<std::size_t>(S32(bank, at + 40));
    const std::uint8_t* s = bank.data() + at + 44;
    // The step across the seam is no bigger than the steps inside the sound.
    int largest = 0;
    for (std::size_t k = 1; k < n; ++k) largest = std::max(largest, std::abs(s[k] - s[k - 1]));
    EXPECT_LE(std::abs(s[0] - s[n - 1]), largest);
    EXPECT_LT(std::abs(s[0] - s[n - 1]), 24);
}

TEST(SoundBankTest, ReadingAndWritingGivesBackTheSameBytes) {
    TKitSounds sounds;
    soundtest::ReadInto(sounds, BankBytes());
    ASSERT_EQ(sounds.Count(), 13);
    rtl::MemoryStream out;
    sounds.WriteData(out);
    EXPECT_TRUE(out.Bytes() == BankBytes());

    // The reader's view of each record agrees with the table.
    for (int i = 0; i < 13; ++i) {
        SoundRecord r = sounds.GetSound(i);
        EXPECT_EQ(r.Name.Text(), kTable[i].name);
        EXPECT_EQ(r.Format.channels, kTable[i].channels);
        EXPECT_EQ(r.Format.samplesPerSec, kTable[i].rate);
        EXPECT_EQ(r.Volume, kTable[i].volume);
        EXPECT_EQ(r.Pan, 0);
        EXPECT_EQ(r.Size, kTable[i].bytes);
    }
    SoundRecord worn = sounds.GetSound(10);
    EXPECT_EQ(worn.Format.padding[0], 0x83);
    EXPECT_EQ(worn.Format.padding[1], 0x85);
}

}  // namespace
