// The sound device on its own: what the audio component relies on, operation by operation,
// and the mixer heard through the capturing end.
#include "platform/dsound/dsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsound/device.h"

namespace {

using namespace ds;

// Fills in the two derived fields so the format agrees with itself: Pcm(2, 44100, 16) gets a block
// of 2 * 16 / 8 = 4 bytes and 176400 bytes per second. Tests that need a bad format start from
// here and spoil single fields afterwards.
WaveFormat Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits = 8) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// The three control flags are what let SetFrequency, SetPan and SetVolume succeed; without them
// the same calls answer DSERR_CONTROLUNAVAIL, as ControlsCheckTheirRangesAndFlags shows.
constexpr std::uint32_t kSoundFlags =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// Gives each test a fresh device whose output lands in captured_. Time stands still until a test
// calls AdvanceMs, which appends 44100 frames per second of interleaved 16-bit samples: frame k
// has its left sample at index 2 * k and its right one at 2 * k + 1.
class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { Open(CapturingDevice(captured_)); }
    // The factory setting outlives a single test, so it is put back here and the next test does
    // not inherit this device's configuration.
    void TearDown() override {
        device_.reset();
        ResetDeviceFactory();
    }

    // May be called again inside a test to swap the device for one with another configuration;
    // buffers of the old device should be gone by then. A failed ASSERT only leaves this function,
    // so the caller runs on, with device_ null if creation was what failed.
    void Open(DeviceConfig config) {
        device_.reset();
        SetDeviceFactory(std::move(config));
        Device* d = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);
        // The pointer takes over the reference that DirectSoundCreate handed out, so no extra
        // Release is needed.
        device_.reset(d);
        // The fixture's own address serves as the window: null is refused, and without a level no
        // buffer can be created.
        ASSERT_EQ(device_->SetCooperativeLevel(this, DSSCL_PRIORITY), DS_OK);
    }

    // A secondary buffer filled with data.
    BufferPtr Make(const WaveFormat& format, const std::vector<std::uint8_t>& data) {
        // The size field keeps its default, which the device accepts for an ordinary sound.
        BufferDesc desc;
        desc.flags = kSoundFlags;
        desc.bufferBytes = static_cast<std::uint32_t>(data.size());
        desc.format = &format;
        Buffer* b = nullptr;
        // EXPECT instead of ASSERT because this helper returns a value, and the ASSERT macros only
        // compile in functions returning void.
        EXPECT_EQ(device_->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
        BufferPtr buffer(b);
        void *p1 = nullptr, *p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(buffer->Lock(0, desc.bufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        // A lock of the whole buffer from offset 0 never wraps, so the first region covers all of
        // the data and the second is empty.
        std::memcpy(p1, data.data(), n1);
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
        return buffer;
    }

    // The length is in frames, so the byte count grows with the format's block. In 8-bit data 0x80
    // is silence, and 0xC0 lies 64 steps above it, which gives 64 * 256 = 16384 in the mix.
    BufferPtr Constant(std::uint8_t value, std::size_t frames,
                       const WaveFormat& format = Pcm(1, 11025)) {
        return Make(format, std::vector<std::uint8_t>(frames * format.blockAlign, value));
    }

    // The result is a byte offset, not a frame number. The two agree for 8-bit mono sounds, which
    // is why most tests can compare it with frame counts directly.
    std::uint32_t Position(Buffer& b) {
        std::uint32_t play = 0, write = 0;
        EXPECT_EQ(b.GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }
    // Looks at the playing bit alone, so a looping sound counts as playing too. Tests that care
    // about the looping or lost bits read the status themselves.
    bool Playing(Buffer& b) {
        std::uint32_t status = 0;
        EXPECT_EQ(b.GetStatus(status), DS_OK);
        return status & DSBSTATUS_PLAYING;
    }

    // Shared with the device's output, which keeps writing to this same vector. Tests must
    // therefore clear it to forget earlier sound; pointing captured_ at a new vector would cut
    // them off from what the open device mixes.
    std::shared_ptr<std::vector<std::int16_t>> captured_ =
        std::make_shared<std::vector<std::int16_t>>();
    DevicePtr device_;
};

// --- opening the device --------------------------------------------------------------

TEST(DirectSoundCreateTest, FailsUntilConfiguredAndWhenConfiguredWithoutDevice) {
    // Starts from an unconfigured factory, whatever ran earlier in the same process.
    ResetDeviceFactory();
    // A junk pointer that is never followed: only if the failing call writes null itself does the
    // check two lines down hold.
    Device* d = reinterpret_cast<Device*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(d, nullptr);

    DeviceConfig none = SilentDevice();
    none.noDevice = true;
    SetDeviceFactory(none);
    EXPECT_NE(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);

    // Here a device is configured, but its output cannot be opened: the maker returns null, and
    // creation has to fail instead of handing out a device without an output.
    DeviceConfig nothingOpens;
    nothingOpens.makeOutput = [] { return std::unique_ptr<AudioOutput>(); };
    SetDeviceFactory(nothingOpens);
    EXPECT_NE(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);

    SetDeviceFactory(SilentDevice());
    // Only the address matters; a non-null first argument asks for a particular device.
    int guid = 0;
    EXPECT_NE(DirectSoundCreate(&guid, &d, nullptr), DS_OK);  // only the default device
    ASSERT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);
    EXPECT_NE(d, nullptr);
    // Release returns the references that remain, so 0 shows that creation handed out exactly one.
    EXPECT_EQ(d->Release(), 0u);
    ResetDeviceFactory();
}

TEST_F(DeviceTest, BuffersNeedACooperativeLevel) {
    // A second device beside the fixture's, because the fixture has already set a level on its
    // own.
    Device* d = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);
    DevicePtr fresh(d);
    BufferDesc primary;
    primary.flags = DSBCAPS_PRIMARYBUFFER;
    Buffer* b = nullptr;
    EXPECT_NE(fresh->CreateSoundBuffer(primary, &b, nullptr), DS_OK);
    // A null window is refused even with a valid level.
    EXPECT_NE(fresh->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(fresh->SetCooperativeLevel(this, DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(fresh->CreateSoundBuffer(primary, &b, nullptr), DS_OK);
    // This buffer is held by a raw pointer, so its reference has to be given back by hand.
    b->Release();
}

TEST_F(DeviceTest, PrimaryBufferTakesTheMixFormatOrKeepsItsOwnWhenRefused) {
    BufferDesc desc;
    desc.flags = DSBCAPS_PRIMARYBUFFER;
    const WaveFormat wanted = Pcm(2, 44100, 16);
    for (bool refuse : {false, true}) {
        // Each round opens a new device, so the format set in the accepting round cannot leak into
        // the refusing one.
        DeviceConfig config = CapturingDevice(captured_);
        config.refusePrimaryFormat = refuse;
        Open(config);
        Buffer* b = nullptr;
        ASSERT_EQ(device_->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
        BufferPtr primary(b);
        WaveFormat before;
        // Read before the attempt, because the refusing round must find exactly this format again
        // afterwards.
        primary->GetFormat(before);
        Result r = primary->SetFormat(wanted);
        WaveFormat after;
        primary->GetFormat(after);
        if (refuse) {
            EXPECT_EQ(r, DSERR_BADFORMAT);
            EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
        } else {
            EXPECT_EQ(r, DS_OK);
            EXPECT_EQ(std::memcmp(&after, &wanted, sizeof after), 0);
        }
    }
    // Without the priority level the format may not be set.
    ASSERT_EQ(device_->SetCooperativeLevel(this, DSSCL_NORMAL), DS_OK);
    // The device still open is the one from the last round, which refuses formats. That the answer
    // below is DSERR_PRIOLEVELNEEDED and not DSERR_BADFORMAT shows that the level is checked
    // first.
    Buffer* b = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
    BufferPtr primary(b);
    EXPECT_EQ(primary->SetFormat(Pcm(2, 44100, 16)), DSERR_PRIOLEVELNEEDED);
}

// Every row must fail and also null the caller's pointer. Rows are kept valid apart from the point
// they name as far as possible, so a new row should break one thing only.
TEST_F(DeviceTest, RefusesDescriptionsItCannotTake) {
    struct Case {
        const char* what;
        std::uint32_t size, flags, bytes;
        WaveFormat format;
        bool withFormat;
    };
    WaveFormat badTag = Pcm(1, 11025);
    badTag.formatTag = 2;
    WaveFormat threeChannels = Pcm(1, 11025);
    // The block alignment follows the channel count, and the row's 99 bytes are 33 whole blocks,
    // so neither of those gives the device another reason to refuse.
    threeChannels.channels = 3;
    threeChannels.blockAlign = 3;
    WaveFormat twelveBits = Pcm(1, 11025);
    twelveBits.bitsPerSample = 12;
    WaveFormat badAlign = Pcm(2, 22050);
    // Two 8-bit channels need a block of 2 bytes.
    badAlign.blockAlign = 1;
    const Case cases[] = {
        {"24-byte description", 24, kSoundFlags, 100, Pcm(1, 11025), true},
        {"no format", 20, kSoundFlags, 100, {}, false},
        {"unknown flag", 20, kSoundFlags | 0x8000, 100, Pcm(1, 11025), true},
        {"format tag 2", 20, kSoundFlags, 100, badTag, true},
        {"three channels", 20, kSoundFlags, 99, threeChannels, true},
        {"12 bits", 20, kSoundFlags, 100, twelveBits, true},
        {"block alignment", 20, kSoundFlags, 100, badAlign, true},
        {"rate 50", 20, kSoundFlags, 100, Pcm(1, 50), true},
        {"0 bytes", 20, kSoundFlags, 0, Pcm(1, 11025), true},
        {"far too large", 20, kSoundFlags, 0xFFFFFFF0u, Pcm(1, 11025), true},
        {"primary with bytes", 20, DSBCAPS_PRIMARYBUFFER, 100, {}, false},
        {"primary with format", 20, DSBCAPS_PRIMARYBUFFER, 0, Pcm(1, 11025), true},
    };
    for (const Case& c : cases) {
        BufferDesc desc;
        desc.size = c.size;
        desc.flags = c.flags;
        desc.bufferBytes = c.bytes;
        desc.format = c.withFormat ? &c.format : nullptr;
        // Junk on purpose, so the null check below proves that the failing call wrote to the
        // pointer.
        Buffer* b = reinterpret_cast<Buffer*>(1);
        EXPECT_NE(device_->CreateSoundBuffer(desc, &b, nullptr), DS_OK) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
}

TEST_F(DeviceTest, NewBufferStandsStoppedAtZeroWithFullVolumeAndCentrePan) {
    for (const WaveFormat& f : {Pcm(1, 11025), Pcm(2, 22050), Pcm(1, 22050), Pcm(2, 44100, 16)}) {
        // 8640 bytes are a whole number of frames in all four formats, down to 2160 frames for
        // 16-bit stereo.
        BufferPtr b = Make(f, std::vector<std::uint8_t>(8640, 0x80));
        // The variables start at values the buffer must not report, so a getter that returns DS_OK
        // without writing anything is caught.
        std::uint32_t status = 99, frequency = 0;
        std::int32_t volume = 1, pan = 1;
        EXPECT_EQ(b->GetStatus(status), DS_OK);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(Position(*b), 0u);
        EXPECT_EQ(b->GetVolume(volume), DS_OK);
        EXPECT_EQ(b->GetPan(pan), DS_OK);
        EXPECT_EQ(b->GetFrequency(frequency), DS_OK);
        // Volume counts hundredths of a decibel downwards from 0, so 0 is the loudest setting, not
        // silence.
        EXPECT_EQ(volume, 0);
        EXPECT_EQ(pan, 0);
        EXPECT_EQ(frequency, f.samplesPerSec);
        WaveFormat got;
        b->GetFormat(got);
        EXPECT_EQ(std::memcmp(&got, &f, sizeof f), 0);
    }
}

// --- locking ---------------------------------------------------------------------------

TEST_F(DeviceTest, LockHandsOutOneRegionFromTheStartOrTwoAcrossTheEnd) {
    BufferPtr b = Constant(0x80, 1000);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(p2, nullptr);
    // One lock at a time.
    void *q1 = nullptr, *q2 = nullptr;
    // Separate variables for the lock that must fail: p1 and n1 are still needed to undo the first
    // one.
    std::uint32_t m1 = 0, m2 = 0;
    EXPECT_NE(b->Lock(0, 10, &q1, &m1, &q2, &m2, 0), DS_OK);
    // An Unlock with the wrong pointer is refused and leaves the lock in place, which is why the
    // correct one after it still succeeds. A second correct one then fails, as nothing is locked
    // any more.
    EXPECT_NE(b->Unlock(static_cast<char*>(p1) + 1, n1, p2, n2), DS_OK);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_NE(b->Unlock(p1, n1, p2, n2), DS_OK);

    // 900 + 300 runs 200 bytes past the end of 1000: the first region holds the last 100 bytes,
    // and the second starts again at the beginning of the buffer, 900 bytes below the first.
    ASSERT_EQ(b->Lock(900, 300, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 200u);
    EXPECT_EQ(static_cast<char*>(p1) - static_cast<char*>(p2), 900);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // The offset must lie inside the buffer, so 1000 is already one too far, and the length may
    // not exceed the buffer even though wrapping is allowed.
    EXPECT_NE(b->Lock(1000, 1, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_NE(b->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), DS_OK);
}

// --- playing in virtual time ---------------------------------------------------------

TEST_F(DeviceTest, BufferThatReachesItsEndStopsBackAtZeroAndPlaysWholeAgain) {
    BufferPtr b = Constant(0xC0, 1103);  // 100 ms at 11025 Hz
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // 50 ms are 551.25 frames, hence the tolerance of one. The sound lasts 1103 / 11025 s, just
    // over 100 ms, so the next step, to 101 ms, carries it past its end.
    device_->AdvanceMs(50);
    EXPECT_TRUE(Playing(*b));
    EXPECT_NEAR(Position(*b), 551u, 1u);
    device_->AdvanceMs(51);
    EXPECT_FALSE(Playing(*b));
    EXPECT_EQ(Position(*b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Still playing at 99 ms proves that the second run began at zero and not somewhere later in
    // the buffer.
    device_->AdvanceMs(99);
    EXPECT_TRUE(Playing(*b));
    device_->AdvanceMs(2);
    EXPECT_FALSE(Playing(*b));
}

TEST_F(DeviceTest, StopKeepsThePositionAndPlayResumesThere) {
    BufferPtr b = Constant(0xC0, 11025);
    EXPECT_EQ(b->Stop(), DS_OK);  // not playing: fine
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(400);
    ASSERT_EQ(b->Stop(), DS_OK);
    const std::uint32_t stoppedAt = Position(*b);
    EXPECT_NEAR(stoppedAt, 4410u, 1u);
    // Time passes for the device while the sound is stopped; the position must not follow it.
    device_->AdvanceMs(300);
    EXPECT_EQ(Position(*b), stoppedAt);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(100);
    // 100 ms are 1102.5 frames, counted from where the sound was stopped.
    EXPECT_NEAR(Position(*b), stoppedAt + 1102u, 1u);
}

TEST_F(DeviceTest, PlayOnAPlayingBufferChangesNothing) {
    BufferPtr b = Constant(0xC0, 11025);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(200);
    const std::uint32_t at = Position(*b);
    // The call succeeds, but its looping flag is ignored because the sound is already playing. To
    // change the mode, a sound has to be stopped first.
    EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Position(*b), at);
    std::uint32_t status = 0;
    b->GetStatus(status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);  // not looping
}

TEST_F(DeviceTest, CurrentPositionIsWhereTheNextPlayStarts) {
    BufferPtr b = Make(Pcm(2, 22050), std::vector<std::uint8_t>(4000, 0x80));
    // A stereo 8-bit frame is 2 bytes, so the odd offset 1001 is rounded down to the start of
    // frame 500.
    EXPECT_EQ(b->SetCurrentPosition(1001), DS_OK);
    EXPECT_EQ(Position(*b), 1000u);  // whole frames
    // The length itself is not a position: the last valid offset is 3999.
    EXPECT_NE(b->SetCurrentPosition(4000), DS_OK);
    EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(Position(*b), 0u);
    // The first two arguments of Play must be zero.
    EXPECT_NE(b->Play(1, 0, 0), DS_OK);
    EXPECT_NE(b->Play(0, 1, 0), DS_OK);
}

TEST_F(DeviceTest, LoopingBufferGoesRoundUntilStopped) {
    BufferPtr b = Constant(0xC0, 1103);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    device_->AdvanceMs(1050);  // 11576 frames: ten times round and 546 on
    EXPECT_TRUE(Playing(*b));
    EXPECT_NEAR(Position(*b), 546u, 1u);
}

TEST_F(DeviceTest, LostBufferReportsTheLossOnlyToPlayAndLockUntilRestored) {
    BufferPtr b = Constant(0xC0, 11025);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Losing a buffer also stops it, so a playing sound ends here without a call to Stop.
    ASSERT_EQ(device_->LoseBuffer(b.get()), DS_OK);
    EXPECT_FALSE(Playing(*b));
    std::uint32_t status = 0;
    b->GetStatus(status);
    EXPECT_TRUE(status & DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    void *p1, *p2;
    std::uint32_t n1, n2;
    EXPECT_EQ(b->Lock(0, 10, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
    // Stopping, moving and setting the volume go on working on a lost buffer, so a caller only has
    // to handle the loss where it plays or locks.
    EXPECT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(b->SetVolume(-100), DS_OK);
    EXPECT_EQ(b->Restore(), DS_OK);
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
    // A restored buffer has lost its samples: it plays silence.
    captured_->clear();
    device_->AdvanceMs(10);
    for (std::int16_t s : *captured_) ASSERT_EQ(s, 0);

    // Only secondary buffers can be lost; the primary one and null are refused.
    BufferDesc desc;
    desc.flags = DSBCAPS_PRIMARYBUFFER;
    Buffer* p = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(desc, &p, nullptr), DS_OK);
    BufferPtr primary(p);
    EXPECT_NE(device_->LoseBuffer(primary.get()), DS_OK);
    EXPECT_NE(device_->LoseBuffer(nullptr), DS_OK);
}

TEST_F(DeviceTest, ControlsCheckTheirRangesAndFlags) {
    BufferPtr b = Constant(0x80, 100);
    EXPECT_EQ(b->SetVolume(DSBVOLUME_MIN), DS_OK);
    EXPECT_EQ(b->SetVolume(DSBVOLUME_MAX), DS_OK);
    // Volume runs from -10000 to 0, so both neighbours of the range are refused. There is no
    // amplification above 0.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(DSBPAN_LEFT), DS_OK);
    EXPECT_EQ(b->SetPan(DSBPAN_RIGHT + 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(50), DSERR_INVALIDPARAM);

    WaveFormat f = Pcm(1, 11025);
    // A buffer without control flags. The values tried on it are within range, so the missing
    // flags are the only reason for the refusals.
    BufferDesc plain;
    plain.flags = DSBCAPS_STATIC;
    plain.bufferBytes = 100;
    plain.format = &f;
    Buffer* raw = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(plain, &raw, nullptr), DS_OK);
    BufferPtr noControls(raw);
    EXPECT_EQ(noControls->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(noControls->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(noControls->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
}

TEST_F(DeviceTest, DeviceLivesUntilItsLastBufferIsReleased) {
    BufferPtr b = Constant(0xC0, 11025);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The smart pointer lets go first, so that Release can be called by hand and its result
    // checked: one reference is left, the one held by the sound.
    EXPECT_EQ(device_.release()->Release(), 1u);  // the buffer's reference remains
    EXPECT_TRUE(Playing(*b));
    b.reset();  // and with it the device (the sanitizer run would see a leak or a misuse)
}

// --- the mix -----------------------------------------------------------------------------

// An 8-bit sample's level in the 16-bit mix.
double Level(std::uint8_t sample) { return (sample - 128) * 256.0; }

TEST_F(DeviceTest, VolumeAndPanAttenuateByHundredthsOfADecibel) {
    struct Case {
        std::int32_t volume, pan;
        double left, right;  // expected factors
    };
    // The factor is 10 to the power of hundredths / 2000. Volume and pan add up on the quieter
    // side: -600 with pan 600 gives -1200 on the left, 10^-0.6 or about 0.25, and -600 on the
    // right, about 0.5.
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {-2000, 0, 0.1, 0.1},
        {-10000, 0, 0.0, 0.0},
        {0, 1000, std::pow(10.0, -0.5), 1.0},  // to the right: the left side is quieter
        {0, -1000, 1.0, std::pow(10.0, -0.5)},
        {-600, 600, std::pow(10.0, -0.6), std::pow(10.0, -0.3)},
        {0, DSBPAN_LEFT, 1.0, 0.0},
        {0, DSBPAN_RIGHT, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        // A new buffer for each case; the old one is released at the end of its round and does not
        // add to the next mix. 2000 frames last about 181 ms, so the sound is still running at the
        // frame that is examined.
        BufferPtr b = Constant(0xC0, 2000);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        captured_->clear();
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        device_->AdvanceMs(20);
        // 20 ms give 882 frames. The check guards the reads below, which look at frame 400.
        ASSERT_GE(captured_->size(), 2u * 800);
        EXPECT_NEAR((*captured_)[2 * 400], Level(0xC0) * c.left, 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR((*captured_)[2 * 400 + 1], Level(0xC0) * c.right, 1.0)
            << c.volume << " " << c.pan;
    }
}

TEST_F(DeviceTest, SlowerRatesAreResampledLinearly) {
    struct Case {
        WaveFormat format;
        int outPerIn;
    };
    // The second number is the mix rate divided by the sound's rate: 44100 / 11025 = 4 output
    // frames for each input frame.
    const Case cases[] = {
        {Pcm(1, 11025), 4}, {Pcm(1, 22050), 2}, {Pcm(2, 22050), 2}, {Pcm(2, 44100), 1}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> ramp;
        // 64 frames rising by one step on the left and, in stereo, falling by one on the right, so
        // swapped channels or a wrong direction would show.
        for (int i = 0; i < 64; ++i)
            for (int ch = 0; ch < c.format.channels; ++ch)
                ramp.push_back(static_cast<std::uint8_t>(ch == 0 ? 100 + i : 200 - i));
        BufferPtr b = Make(c.format, ramp);
        captured_->clear();
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        // The longest case fills 64 * 4 = 256 output frames and 10 ms give 441, so all the sounds
        // have ended by then.
        device_->AdvanceMs(10);
        const bool stereo = c.format.channels == 2;
        // Stops at input frame 63, the last one, because beyond it there is no next sample to
        // interpolate towards.
        for (int k = 0; k < 63 * c.outPerIn; ++k) {
            double at = static_cast<double>(k) / c.outPerIn;
            // One 8-bit step is 256 in the mix. For 11025 Hz, k = 6 stands at input frame 1.5, so
            // the left side is -28 * 256 + 384 = -6784.
            double left = Level(static_cast<std::uint8_t>(100)) + at * 256.0;
            double right = stereo ? Level(static_cast<std::uint8_t>(200)) - at * 256.0 : left;
            ASSERT_NEAR((*captured_)[2 * k], left, 1.0) << k;
            ASSERT_NEAR((*captured_)[2 * k + 1], right, 1.0) << k;
        }
        // Then silence: the sound has ended.
        EXPECT_EQ((*captured_)[2 * 64 * c.outPerIn + 2], 0);
        EXPECT_FALSE(Playing(*b));
    }
}

// Rates that divide the mix rate are mixed many frames at a time, others one frame at a time;
// a period of one frame always goes the slow way. Every period size must give the same samples.
TEST_F(DeviceTest, MixIsTheSameSampleForSampleWhateverThePeriod) {
    struct Case {
        WaveFormat format;
        std::uint32_t frequency;  // 0: the format's own
        bool looping;
    };
    // The rows pair both kinds of rate with looping and one-shot sounds. 30001 does not divide
    // 44100, so the last row is mixed one frame at a time for all periods.
    const Case cases[] = {{Pcm(1, 11025), 0, false},    {Pcm(1, 22050), 0, true},
                          {Pcm(2, 22050), 0, false},    {Pcm(2, 11025), 0, true},
                          {Pcm(1, 44100, 16), 0, true}, {Pcm(2, 44100), 0, false},
                          {Pcm(1, 22050), 11025, true}, {Pcm(1, 22050), 30001, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format.channels << " x " << c.format.samplesPerSec
                                          << " Hz at " << c.frequency);
        // Short enough that every row reaches the end of its data within 9000 output frames, so
        // wrapping and stopping inside a period are compared too. The slowest one-shot needs (1237
        // - 5) * 4 = 4928 frames.
        std::vector<std::uint8_t> data(1237 * c.format.blockAlign);
        // A fixed but uneven pattern: it is the same in every run, and a mix that is off by a
        // frame does not match by chance.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>((i * 7919 + i / 3) % 251);
        std::vector<std::vector<std::int16_t>> heard;
        // The first entry, a period of one frame, is the reference that the others are compared
        // with, so it has to stay first.
        for (std::size_t period : {1, 3, 512, 4096}) {
            // A fresh buffer for each period, so all runs start from the same state and no earlier
            // sound is mixed in.
            BufferPtr b = Make(c.format, data);
            ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
            ASSERT_EQ(b->SetVolume(-300), DS_OK);
            ASSERT_EQ(b->SetPan(1200), DS_OK);
            // Begins at frame 5, so the mixer cannot rely on a sound starting at the beginning of
            // its data.
            ASSERT_EQ(b->SetCurrentPosition(5 * c.format.blockAlign), DS_OK);
            ASSERT_EQ(b->Play(0, 0, c.looping ? DSBPLAY_LOOPING : 0), DS_OK);
            std::vector<std::int16_t> out(2 * 9000);
            // Calls Mix directly, because AdvanceMs would not let the test choose the number of
            // frames. The last period is cut to what is left: with 4096 it is 9000 - 8192 = 808
            // frames.
            for (std::size_t at = 0; at < 9000; at += period)
                device_->Mix(out.data() + 2 * at, std::min<std::size_t>(period, 9000 - at));
            heard.push_back(out);
        }
        for (std::size_t k = 1; k < heard.size(); ++k) EXPECT_EQ(heard[k], heard[0]) << k;
        // Without this the comparison would also pass if every run were silent.
        EXPECT_NE(heard[0], std::vector<std::int16_t>(2 * 9000, 0));
    }
}

TEST_F(DeviceTest, SixteenBitSoundsAndFrequencyChangesPlayToo) {
    WaveFormat f = Pcm(1, 44100, 16);
    std::vector<std::uint8_t> data(200);
    for (int i = 0; i < 100; ++i) {
        // The samples climb from -5000 in steps of 100, so a value halfway between two of them is
        // exact.
        std::int16_t s = static_cast<std::int16_t>(i * 100 - 5000);
        std::memcpy(&data[2 * i], &s, 2);
    }
    BufferPtr b = Make(f, data);
    // Half the sound's own rate: each sample is stretched over two output frames, with the
    // interpolated value in between.
    ASSERT_EQ(b->SetFrequency(22050), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(5);
    EXPECT_EQ((*captured_)[0], -5000);
    EXPECT_EQ((*captured_)[2 * 1], -4950);  // halfway between samples 0 and 1
    EXPECT_EQ((*captured_)[2 * 2], -4900);
}

TEST_F(DeviceTest, LoudSoundsTogetherClipInsteadOfWrapping) {
    std::vector<BufferPtr> loud, quiet;
    for (int i = 0; i < 3; ++i) loud.push_back(Constant(0xFF, 1000));
    for (auto& b : loud) ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(10);
    // 0xFF is 127 * 256 = 32512, and three of them add up to 97536, far above the 16-bit limit.
    // Cutting the sum down to 16 bits would give an unrelated value instead.
    EXPECT_EQ((*captured_)[100], 32767);
    EXPECT_EQ((*captured_)[101], 32767);
    // The loud sounds last about 90 ms and would otherwise still be playing, cancelling out most
    // of the quiet ones.
    for (auto& b : loud) b->Stop();
    for (int i = 0; i < 3; ++i) quiet.push_back(Constant(0x00, 1000));
    for (auto& b : quiet) ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    captured_->clear();
    device_->AdvanceMs(10);
    // 0x00 is -128 * 256 = -32768, which is already the lower limit for one sound; three together
    // must stay there.
    EXPECT_EQ((*captured_)[100], -32768);
    EXPECT_EQ((*captured_)[101], -32768);
}

TEST_F(DeviceTest, StereoChannelsStayOnTheirSides) {
    std::vector<std::uint8_t> leftOnly;
    for (int i = 0; i < 1000; ++i) {
        leftOnly.push_back(0xE0);
        leftOnly.push_back(0x80);
    }
    BufferPtr b = Make(Pcm(2, 22050), leftOnly);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(10);
    // Index 200 is the left side of frame 100: 0xE0 gives 96 * 256 = 24576. The right side holds
    // 0x80 throughout and must not pick up any of it.
    EXPECT_EQ((*captured_)[200], Level(0xE0));
    EXPECT_EQ((*captured_)[201], 0);
}

TEST_F(DeviceTest, ManySmallStepsAddUpToWholeFrames) {
    // One millisecond is 44.1 frames. The fraction has to be carried from step to step, or a
    // thousand steps would give 44000 frames instead of 44100.
    for (int i = 0; i < 1000; ++i) device_->AdvanceMs(1);
    EXPECT_EQ(captured_->size(), 2u * 44100);
    device_->AdvanceMs(7);
    EXPECT_EQ(captured_->size(), 2u * (44100 + 308));  // 308.7 frames: the 0.7 waits
    device_->AdvanceMs(3);
    EXPECT_EQ(captured_->size(), 2u * (44100 + 441));
    EXPECT_EQ(device_->AdvancedMs(), 1010u);
}

TEST_F(DeviceTest, LockedBufferIsMixedAsSilenceButMovesOn) {
    BufferPtr b = Constant(0xC0, 11025);
    void *p1, *p2;
    std::uint32_t n1, n2;
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Only 100 bytes are locked, about 9 ms of sound, yet the whole 100 ms below must be silent: a
    // lock on part of a buffer mutes all of it.
    ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    device_->AdvanceMs(100);
    for (std::int16_t s : *captured_) ASSERT_EQ(s, 0);
    // The sound kept its place in time, so after the unlock it goes on at 100 ms and not where it
    // was locked.
    EXPECT_NEAR(Position(*b), 1102u, 1u);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    captured_->clear();
    device_->AdvanceMs(10);
    EXPECT_EQ((*captured_)[0], Level(0xC0));
}

// What a lock hands out is what plays once unlocked, however the regions fall: here the two
// regions of a lock that wraps around, cut in the middle of a 16-bit sample.
TEST_F(DeviceTest, BytesWrittenThroughAWrappingLockAreWhatPlays) {
    // The mix rate itself, so each sample comes out as one frame and can be compared exactly,
    // without interpolation.
    const WaveFormat f = Pcm(1, 44100, 16);
    BufferPtr b = Make(f, std::vector<std::uint8_t>(8, 0));  // four silent samples
    void *p1, *p2;
    std::uint32_t n1, n2;
    ASSERT_EQ(b->Lock(5, 6, &p1, &n1, &p2, &n2, 0), DS_OK);  // bytes 5..7, then 0..2
    ASSERT_EQ(n1, 3u);
    ASSERT_EQ(n2, 3u);
    const std::int16_t want[4] = {1000, -2000, 3000, -4000};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(want);
    // The first region is the end of the buffer, so it takes bytes 5 to 7 of the wanted data; the
    // second is the start and takes bytes 0 to 2. Swapping them would put the bytes in the wrong
    // samples.
    std::memcpy(p1, bytes + 5, 3);
    std::memcpy(p2, bytes, 3);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(1);
    // Bytes 3 and 4 (the high byte of sample 1, the low byte of sample 2) were not in the
    // lock and kept their zeros.
    EXPECT_EQ((*captured_)[0], 1000);
    // Little-endian: -2000 is 0xF830, of which only the low byte 0x30 was written, so 48 is heard.
    // Of 3000, 0x0BB8, only the high byte arrived, which leaves 0x0B00 or 2816.
    EXPECT_EQ((*captured_)[2], -2000 & 0xFF);
    EXPECT_EQ((*captured_)[4], 3000 & 0xFF00);
    EXPECT_EQ((*captured_)[6], -4000);
    EXPECT_EQ((*captured_)[8], 0);  // ended

    // A lost buffer comes back as silence.
    ASSERT_EQ(device_->LoseBuffer(b.get()), DS_OK);
    ASSERT_EQ(b->Restore(), DS_OK);
    captured_->clear();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(1);
    EXPECT_EQ((*captured_)[0], 0);
    EXPECT_EQ((*captured_)[2], 0);
}

// A sound that has played once and is written again plays what was written last.
TEST_F(DeviceTest, BytesWrittenAfterASoundHasPlayedAreWhatPlaysNext) {
    // 110 frames last just under 10 ms, so the 20 ms step plays the sound to its end before it is
    // written again.
    BufferPtr b = Constant(0xC0, 110);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(20);
    ASSERT_FALSE(Playing(*b));
    ASSERT_EQ((*captured_)[0], Level(0xC0));
    void *p1, *p2;
    std::uint32_t n1, n2;
    // 50 + 60 is exactly the length, so the lock does not wrap and the first region is all there
    // is to write.
    ASSERT_EQ(b->Lock(50, 60, &p1, &n1, &p2, &n2, 0), DS_OK);
    std::memset(p1, 0x40, n1);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    captured_->clear();
    ASSERT_EQ(b->SetCurrentPosition(40), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    device_->AdvanceMs(5);
    // Frames 40..49 at a quarter of the mix rate, then the written ones.
    EXPECT_EQ((*captured_)[0], Level(0xC0));
    // Output frame 48 is 12 input frames after the start at 40, so frame 52, which is past the
    // blend between the old frame 49 and the new frame 50.
    EXPECT_EQ((*captured_)[2 * 4 * 12], Level(0x40));
}

TEST(SilentDeviceTest, MovesSoundsOnWithoutMixing) {
    SetDeviceFactory(SilentDevice());
    Device* d = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);
    DevicePtr device(d);
    ASSERT_EQ(device->SetCooperativeLevel(&d, DSSCL_PRIORITY), DS_OK);
    WaveFormat f = Pcm(1, 11025);
    BufferDesc desc;
    desc.flags = kSoundFlags;
    // 30312 frames at 11025 Hz last 2749.4 ms, so the sound still plays after 2749 ms and has
    // ended one millisecond later.
    desc.bufferBytes = 30312;  // the engine: 2749 ms
    desc.format = &f;
    Buffer* raw = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &raw, nullptr), DS_OK);
    BufferPtr engine(raw);
    ASSERT_EQ(engine->Play(0, 0, 0), DS_OK);
    std::uint32_t status = 0;
    device->AdvanceMs(2749);
    engine->GetStatus(status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    device->AdvanceMs(1);
    engine->GetStatus(status);
    EXPECT_EQ(status, 0u);
    // The list holds the device's secondary buffers by plain pointer, and this device has just the
    // one.
    EXPECT_EQ(device->SecondaryBuffers(), std::vector<Buffer*>{engine.get()});
    engine.reset();
    device.reset();
    ResetDeviceFactory();
}

// The silent end moves its sounds on only when one is next used; the capturing end mixes every
// step. Both must leave every sound at the same place, playing or not, whatever comes between
// the steps of the clock.
TEST(SilentDeviceTest, MovesSoundsOnExactlyAsMixingWould) {
    enum class Op { Wait, Play, Loop, Stop, Seek, Rate, Volume, Pan, Lose, Look };
    // sound is an index into formats and frames. value depends on the operation: milliseconds for
    // Wait, a byte offset for Seek, hertz for Rate with 0 for the sound's own, hundredths of a
    // decibel for Volume and Pan. Wait moves the clock for all four sounds, so its index has no
    // effect.
    struct Step {
        Op op;
        int sound;
        std::int32_t value;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The sounds of every case: 100 ms at 11025 Hz, 50 ms of 22050 Hz stereo, 10 ms of
    // 44100 Hz 16-bit, 1237 frames at 22050 Hz.
    const WaveFormat formats[] = {Pcm(1, 11025), Pcm(2, 22050), Pcm(1, 44100, 16), Pcm(1, 22050)};
    const std::uint32_t frames[] = {1103, 1103, 441, 1237};
    // The waits are chosen against the lengths of the sounds. In the first case three steps of 37
    // ms make 111 ms, so the 100 ms sound ends within the third step and not on its edge.
    const Case cases[] = {
        {"a one-shot ends inside a step",
         {{Op::Play, 0, 0}, {Op::Wait, 0, 37}, {Op::Wait, 0, 37}, {Op::Wait, 0, 37}}},
        {"looking between the steps",
         {{Op::Play, 0, 0}, {Op::Wait, 0, 60}, {Op::Look, 0, 0}, {Op::Wait, 0, 60}}},
        {"looping goes round many times",
         {{Op::Loop, 1, 0}, {Op::Wait, 0, 1050}, {Op::Wait, 0, 3}, {Op::Wait, 0, 12345}}},
        {"a one-shot that ended between steps plays again from the start",
         {{Op::Play, 2, 0}, {Op::Wait, 0, 15}, {Op::Play, 2, 0}, {Op::Wait, 0, 4}}},
        {"a lost sound keeps where it was when lost",
         {{Op::Play, 0, 0},
          {Op::Wait, 0, 30},
          {Op::Lose, 0, 0},
          {Op::Wait, 0, 50},
          {Op::Play, 0, 0},
          {Op::Wait, 0, 10}}},
        {"a one-shot asked to loop while it plays still ends",
         {{Op::Play, 2, 0}, {Op::Wait, 0, 4}, {Op::Loop, 2, 0}, {Op::Wait, 0, 7}}},
        {"the rate changes while playing",
         {{Op::Rate, 3, 30001},
          {Op::Loop, 3, 0},
          {Op::Wait, 0, 20},
          {Op::Rate, 3, 8000},
          {Op::Wait, 0, 33},
          {Op::Rate, 3, 0},
          {Op::Wait, 0, 41},
          {Op::Rate, 3, 100000},
          {Op::Wait, 0, 9}}},
        {"volume and pan move nothing",
         {{Op::Volume, 0, DSBVOLUME_MIN},
          {Op::Pan, 1, DSBPAN_LEFT},
          {Op::Play, 0, 0},
          {Op::Loop, 1, 0},
          {Op::Wait, 0, 45},
          {Op::Volume, 0, -300},
          {Op::Pan, 1, 700},
          {Op::Wait, 0, 70}}},
        {"stopped, moved and played again between steps",
         {{Op::Play, 0, 0},
          {Op::Wait, 0, 30},
          {Op::Stop, 0, 0},
          {Op::Wait, 0, 100},
          {Op::Seek, 0, 500},
          {Op::Play, 0, 0},
          {Op::Wait, 0, 30},
          {Op::Seek, 0, 0},
          {Op::Wait, 0, 95},
          {Op::Play, 0, 0},
          {Op::Wait, 0, 1}}},
        {"restarted as the game restarts its sounds, all four at once",
         {{Op::Loop, 1, 0},
          {Op::Play, 0, 0},
          {Op::Play, 2, 0},
          {Op::Wait, 0, 17},
          {Op::Stop, 2, 0},
          {Op::Seek, 2, 0},
          {Op::Play, 2, 0},
          {Op::Play, 3, 0},
          {Op::Wait, 0, 13},
          {Op::Stop, 0, 0},
          {Op::Seek, 0, 0},
          {Op::Play, 0, 0},
          {Op::Wait, 0, 58},
          {Op::Wait, 0, 1},
          {Op::Stop, 1, 0},
          {Op::Wait, 0, 200}}},
    };

    // Members are destroyed in reverse order, so the sounds are released before the device.
    struct Opened {
        DevicePtr device;
        std::vector<BufferPtr> sounds;
    };
    // The second call replaces the factory's configuration while the first device is still in use,
    // so the comparison relies on a device keeping the output it was created with.
    const auto open = [&](DeviceConfig config) {
        SetDeviceFactory(std::move(config));
        Opened o;
        Device* d = nullptr;
        EXPECT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);
        o.device.reset(d);
        EXPECT_EQ(d->SetCooperativeLevel(&o, DSSCL_PRIORITY), DS_OK);
        for (std::size_t i = 0; i < std::size(formats); ++i) {
            BufferDesc desc;
            desc.flags = kSoundFlags;
            desc.bufferBytes = frames[i] * formats[i].blockAlign;
            desc.format = &formats[i];
            Buffer* b = nullptr;
            EXPECT_EQ(d->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
            o.sounds.emplace_back(b);
        }
        return o;
    };
    // Lists status and play position for each sound in turn, eight numbers in all. Asking a silent
    // device makes it bring its sounds up to date, so calling this is itself an event in the test.
    const auto state = [](Opened& o) {
        std::vector<std::uint32_t> s;
        for (BufferPtr& b : o.sounds) {
            std::uint32_t status = 0, play = 0, write = 0;
            b->GetStatus(status);
            b->GetCurrentPosition(&play, &write);
            s.insert(s.end(), {status, play});
        }
        return s;
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened mixed = open(CapturingDevice(std::make_shared<std::vector<std::int16_t>>()));
        Opened silent = open(SilentDevice());
        // Checked after every step instead of at the end, because a sound that has finished is
        // back at status 0 and position 0, just like one that never played.
        bool moved = false;
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            const Step& s = c.steps[k];
            for (Opened* o : {&mixed, &silent}) {
                Buffer& b = *o->sounds[s.sound];
                // Waits, offsets and rates are unsigned; Volume and Pan use s.value itself, since
                // theirs may be negative.
                const auto v = static_cast<std::uint32_t>(s.value);
                switch (s.op) {
                    case Op::Wait:
                        o->device->AdvanceMs(v);
                        break;
                    case Op::Play:
                        ASSERT_EQ(b.Play(0, 0, 0), DS_OK);
                        break;
                    case Op::Loop:
                        ASSERT_EQ(b.Play(0, 0, DSBPLAY_LOOPING), DS_OK);
                        break;
                    case Op::Stop:
                        ASSERT_EQ(b.Stop(), DS_OK);
                        break;
                    case Op::Seek:
                        ASSERT_EQ(b.SetCurrentPosition(v), DS_OK);
                        break;
                    case Op::Rate:
                        ASSERT_EQ(b.SetFrequency(v), DS_OK);
                        break;
                    case Op::Volume:
                        ASSERT_EQ(b.SetVolume(s.value), DS_OK);
                        break;
                    case Op::Pan:
                        ASSERT_EQ(b.SetPan(s.value), DS_OK);
                        break;
                    case Op::Lose:
                        // Lost and restored in one step, so that a later Play is not refused with
                        // DSERR_BUFFERLOST.
                        ASSERT_EQ(o->device->LoseBuffer(&b), DS_OK);
                        ASSERT_EQ(b.Restore(), DS_OK);
                        break;
                    case Op::Look:
                        // Handled after the inner loop, because the comparison needs both devices
                        // to have reached this step.
                        break;
                }
            }
            // The silent device is only looked at where a case asks for it. Comparing after every
            // step would make it catch up each time and hide mistakes in moving on over several
            // steps at once.
            if (s.op == Op::Look) {
                ASSERT_EQ(state(silent), state(mixed)) << "step " << k;
            }
            // Looking at the mixing device changes nothing there.
            const std::vector<std::uint32_t> now = state(mixed);
            moved = moved || std::any_of(now.begin(), now.end(), [](auto x) { return x != 0; });
        }
        // For cases without Look this is the first time the silent device is asked for its state,
        // so everything it put off has to come out right here.
        EXPECT_EQ(state(silent), state(mixed));
        EXPECT_TRUE(moved) << "the case plays nothing";
    }
    ResetDeviceFactory();
}

}  // namespace
