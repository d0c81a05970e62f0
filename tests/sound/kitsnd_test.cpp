// The audio component: start-up as the form does it, the buffer operations, lost buffers,
// changes of library while running, and the ways start-up fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/exception.h"
#include "sound_test_util.h"
#include "tests/support/temp_dir.h"

namespace {

using soundtest::BankBytes;
using soundtest::Bytes;
using soundtest::Chain;
using soundtest::MakeStream;
using soundtest::RecordFields;

// Expected volumes by bank index, in hundredths of a decibel of attenuation, where 0 is full
// volume. For example -842 means a gain of 10^(-842/2000), about 0.38. The order must match the
// bank's order.
const std::int32_t kStoredVolumes[13] = {-842, 0,     -1737, -1842, -1316, 0, -1000,
                                         0,    -1421, -842,  -947,  -1000, 0};

// Starts from 1, a volume the device refuses, so a GetVolume that wrote nothing could not pass for
// a stored value.
std::int32_t VolumeOf(TKitSoundBuffer& b) {
    std::int32_t v = 1;
    EXPECT_EQ(b.DirectSoundBuffer()->GetVolume(v), ds::DS_OK);
    return v;
}

// Starts from 1 rather than the centre value 0 that AllAtStoredSettings looks for, so an unwritten
// result shows as a mismatch.
std::int32_t PanOf(TKitSoundBuffer& b) {
    std::int32_t p = 1;
    EXPECT_EQ(b.DirectSoundBuffer()->GetPan(p), ds::DS_OK);
    return p;
}

bool Playing(TKitSoundBuffer& b) {
    std::uint32_t status = 0;
    EXPECT_EQ(b.DirectSoundBuffer()->GetStatus(status), ds::DS_OK);
    // The status is a set of flags, so the playing bit is masked out instead of comparing the
    // whole word.
    return status & ds::DSBSTATUS_PLAYING;
}

// The play cursor as a byte offset into the buffer, not a time. The write cursor is not wanted,
// hence the null argument.
std::uint32_t Position(TKitSoundBuffer& b) {
    std::uint32_t play = 0;
    EXPECT_EQ(b.DirectSoundBuffer()->GetCurrentPosition(&play, nullptr), ds::DS_OK);
    return play;
}

// Needs a bank of 13 sounds: with fewer, Sound(i) throws instead of this returning false. It reads
// the device's buffers and not the library's records, so it also holds for a library whose list
// has been cleared.
bool AllAtStoredSettings(TKitAudio& audio) {
    for (int i = 0; i < 13; ++i)
        if (VolumeOf(audio.Sound(i)) != kStoredVolumes[i] || PanOf(audio.Sound(i)) != 0)
            return false;
    return true;
}

// Builds a stream of equal sounds. The byte 0xC0 is 64 above the 8-bit silence value of 128, and
// the volume -300 occurs nowhere in kStoredVolumes, so buffers made from this library can be told
// from the bank's.
Bytes SmallLibrary(int sounds) {
    std::vector<RecordFields> records(static_cast<std::size_t>(sounds));
    for (auto& r : records) {
        r.data = Bytes(2000, 0xC0);
        r.volume = -300;
    }
    return MakeStream(records);
}

// --- start-up ----------------------------------------------------------------------------

TEST(AudioStartTest, ReferenceBeforeLoadedBuildsNothingThenLoadedBuildsEverySound) {
    Chain chain;
    EXPECT_EQ(chain.audio->SoundLibrary(), chain.library);
    EXPECT_EQ(chain.audio->DirectSound(), nullptr);
    EXPECT_FALSE(chain.audio->HasBuffers());
    // The reference is already set here, yet the message is the one about a missing library: Sound
    // raises it whenever there are no buffers, whatever the reason.
    EXPECT_RTL_MESSAGE(chain.audio->Sound(0), "A library must be assigned to SoundLibrary");

    int initialized = 0;
    chain.audio->OnInitialize = [&](ui::Component* sender) {
        EXPECT_EQ(sender, chain.audio);
        ++initialized;
    };
    chain.Start();
    EXPECT_EQ(initialized, 1);
    ASSERT_EQ(chain.audio->BufferCount(), 13);
    EXPECT_TRUE(AllAtStoredSettings(*chain.audio));
    for (int i = 0; i < 13; ++i) {
        TKitSoundBuffer& b = chain.audio->Sound(i);
        // Sizes and channels are compared with the library's own records, which works only because
        // this library still holds its sounds after the build.
        SoundRecord r = chain.library->Sounds().GetSound(i);
        EXPECT_EQ(b.Size(), r.Size);
        EXPECT_EQ(b.Channels(), r.Format.channels);
        EXPECT_EQ(b.Bits(), 8u);
        EXPECT_FALSE(Playing(b));
        EXPECT_EQ(Position(b), 0u);
    }
    // The form's library keeps its sounds: it has no file to read them from again.
    EXPECT_EQ(chain.library->Count(), 13);
    // Initialize runs once.
    ds::Device* device = chain.audio->DirectSound();
    chain.audio->Initialize();
    EXPECT_EQ(chain.audio->DirectSound(), device);
    EXPECT_EQ(initialized, 1);
}

TEST(AudioStartTest, IndexOutsideTheBankIsAClearFailure) {
    Chain chain;
    chain.Start();
    // With 13 sounds the last index is 12, so 13 is the first one refused. Both ends are tried,
    // since a negative index must not reach the list either.
    EXPECT_RTL_MESSAGE(chain.audio->Sound(13), "Sound index 13 is out of range 0..12");
    EXPECT_RTL_MESSAGE(chain.audio->Sound(-1), "Sound index -1 is out of range 0..12");
}

TEST(AudioStartTest, NoDeviceStopsTheStart) {
    ds::DeviceConfig none;
    none.noDevice = true;
    Chain chain(BankBytes(), none);
    EXPECT_RTL_MESSAGE(chain.Start(), "Failed to Create DirectSound");
    EXPECT_FALSE(chain.audio->HasBuffers());

    ds::ResetDeviceFactory();  // nothing configured is no device either
    // Declared after the chain and therefore destroyed before it, while its owner still exists.
    TKitAudio unconfigured(&chain.owner);
    EXPECT_RTL_MESSAGE(unconfigured.Initialize(), "Failed to Create DirectSound");
}

TEST(AudioStartTest, WithoutAWindowTheCooperativeLevelFails) {
    // The chain puts a working device in place. Without it Initialize would already fail at
    // creating DirectSound, as in the test above, and never get to the cooperative level.
    Chain chain;
    TKitAudio orphan(nullptr);
    EXPECT_RTL_MESSAGE(orphan.Initialize(), "Failed to set directsound copoperative level");
}

TEST(AudioStartTest, RefusedPrimaryFormatStillPlaysEverySound) {
    ds::DeviceConfig refuse;
    refuse.refusePrimaryFormat = true;
    Chain chain(BankBytes(), refuse);
    chain.Start();
    ASSERT_EQ(chain.audio->BufferCount(), 13);
    for (int i = 0; i < 13; ++i) {
        // The capture is emptied before each sound and the sound stopped after it, so that what is
        // counted comes from this index alone.
        chain.captured->clear();
        chain.audio->Sound(i).Restart();
        chain.Advance(300);
        int heard = 0;
        // Counts values that are not silence. 300 ms at 44100 frames a second is 13230 stereo
        // frames, or 26460 values, of which more than 1000 must be non-zero.
        for (std::int16_t s : *chain.captured) heard += s != 0;
        EXPECT_GT(heard, 1000) << i;
        chain.audio->Sound(i).Stop();
    }
}

TEST(AudioStartTest, SoundTheDeviceCannotTakeStopsTheStartAndKeepsNoBuffers) {
    std::vector<RecordFields> records(3);
    // The refused sound is the middle one, so a valid sound comes before it. A failure partway
    // must leave neither the audio component nor the device holding a buffer for that earlier
    // sound.
    records[1].tag = 2;  // not PCM
    Chain chain(MakeStream(records));
    EXPECT_RTL_MESSAGE(chain.Start(), "CreateSoundBuffer Failed");
    EXPECT_RTL_MESSAGE(chain.audio->Sound(0), "A library must be assigned to SoundLibrary");
    EXPECT_TRUE(chain.audio->DirectSound()->SecondaryBuffers().empty());
}

TEST(AudioStartTest, AtDesignTimeNoBuffersAreBuilt) {
    Chain chain;
    chain.audio->State().designing = true;
    chain.Start();
    EXPECT_NE(chain.audio->DirectSound(), nullptr);
    EXPECT_FALSE(chain.audio->HasBuffers());
    // Assigning a library normally rebuilds at once; at design time this path must build nothing
    // either.
    chain.audio->SetSoundLibrary(chain.library);
    EXPECT_FALSE(chain.audio->HasBuffers());
}

TEST(AudioStartTest, ADisplayComponentOnTheOwnerStartsTheAudioItself) {
    // Adds nothing to a plain component but its class name, so the name is what makes the
    // difference in this test.
    struct TKitScreen : ui::Component {
        using ui::Component::Component;
        const char* ClassName() const override { return "TKitScreen"; }
    };
    Chain chain;
    TKitScreen screen(&chain.owner);
    chain.Start();
    // Start has left the audio untouched, without even a device. The explicit Initialize below
    // then does the whole job, device and buffers.
    EXPECT_EQ(chain.audio->DirectSound(), nullptr);
    chain.audio->Initialize();
    EXPECT_EQ(chain.audio->BufferCount(), 13);
}

TEST(AudioStartTest, LibraryWithoutSoundsBuildsNoBuffers) {
    Chain chain;
    // Emptied before Start, so the library is assigned but has nothing to build from. Sound then
    // answers just as it does with no library at all.
    chain.library->Sounds().Clear();
    chain.Start();
    EXPECT_FALSE(chain.audio->HasBuffers());
    EXPECT_RTL_MESSAGE(chain.audio->Sound(0), "A library must be assigned to SoundLibrary");
}

// --- the form reader's view ------------------------------------------------------------

class FixupRecorder : public ui::ReaderContext {
  public:
    // Keeps the request instead of resolving it, joined as "property=name" so that a test can
    // compare one string.
    void AddFixup(ui::Component& component, const std::string& property,
                  const std::string& name) override {
        fixups.push_back({&component, property + "=" + name});
    }
    // Knows a single handler name. For others it returns an empty function, which is how
    // SetProperty learns that the method does not exist. The returned handler points back at this
    // recorder.
    std::function<void(ui::Component*)> FindNotifyMethod(const std::string& name) override {
        if (name != "AudioReady") return {};
        return [this](ui::Component*) { ++notified; };
    }
    std::function<void(ui::Component*, std::uint16_t&, unsigned)> FindKeyMethod(
        const std::string&) override {
        return {};
    }
    std::function<void(ui::Component*, int, unsigned, int, int)> FindMouseMethod(
        const std::string&) override {
        return {};
    }
    std::vector<std::pair<ui::Component*, std::string>> fixups;
    int notified = 0;
};

TEST(AudioReaderTest, SoundLibraryIsAReferenceResolvedLater) {
    ui::Component owner(nullptr);
    TKitAudio audio(&owner);
    EXPECT_STREQ(audio.ClassName(), "TKitAudio");
    FixupRecorder context;
    ui::PropValue ident;
    ident.kind = ui::PropValue::Kind::Ident;
    ident.text = "KitSoundLib1";
    // Reading the property only records the name, as the library named may not exist yet.
    // SetReference later supplies the object.
    EXPECT_TRUE(audio.SetProperty("SoundLibrary", ident, context));
    ASSERT_EQ(context.fixups.size(), 1u);
    EXPECT_EQ(context.fixups[0].first, &audio);
    EXPECT_EQ(context.fixups[0].second, "SoundLibrary=KitSoundLib1");

    TKitSoundLib library(&owner);
    ui::Component other(&owner);
    // The property name is right but the object is a plain component, so it is refused by type.
    // The last call below is the reverse: a real library under an unknown property name.
    EXPECT_FALSE(audio.SetReference("SoundLibrary", &other));
    EXPECT_TRUE(audio.SetReference("SoundLibrary", &library));
    EXPECT_EQ(audio.SoundLibrary(), &library);
    EXPECT_FALSE(audio.SetReference("Other", &library));

    ident.text = "AudioReady";
    EXPECT_TRUE(audio.SetProperty("OnInitialize", ident, context));
    ident.text = "NoSuchMethod";
    EXPECT_FALSE(audio.SetProperty("OnInitialize", ident, context));
    EXPECT_FALSE(audio.SetProperty("Volume", ident, context));
}

TEST(AudioReaderTest, FormDestroysTheLibraryFirstAndTheAudioNeverTouchesIt) {
    Chain chain;
    chain.Start();
    // A sound is left playing so that the teardown meets a buffer in use.
    chain.audio->Sound(7).Restart();
    chain.owner.DestroyComponents();  // the sanitizer run checks that nothing dangles
    EXPECT_TRUE(chain.owner.Components().empty());
}

// --- playing -----------------------------------------------------------------------------

TEST(AudioPlayTest, TraceReportsEachGameCallOnce) {
    Chain chain;
    chain.Start();
    std::vector<std::pair<std::string, int>> calls;
    chain.audio->Trace = [&](const char* op, int i) { calls.emplace_back(op, i); };
    chain.audio->Sound(3).Restart();
    chain.audio->Sound(11).Play();
    chain.audio->Sound(11).Stop();
    chain.audio->Sound(6).Play();
    // Restart appears as one entry, not as a stop, a rewind and a play: only the caller's own
    // request is reported.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Restart", 3}, {"Play", 11}, {"Stop", 11}, {"Play", 6}};
    EXPECT_EQ(calls, expected);
}

TEST(AudioPlayTest, StopHalfwayThenPlayResumesAndAfterTheEndPlayStartsAgain) {
    Chain chain;
    chain.Start();
    TKitSoundBuffer& engine = chain.audio->Sound(11);
    engine.Play();
    chain.Advance(1000);
    engine.Stop();
    const std::uint32_t stoppedAt = Position(engine);
    // One second moves the cursor 11025 bytes, so this sound uses 11025 bytes a second. The
    // tolerance of one allows for rounding in the mix.
    EXPECT_NEAR(stoppedAt, 11025u, 1u);
    chain.Advance(500);
    engine.Stop();  // not playing: no error
    engine.Play();
    engine.Play();  // playing: no change
    EXPECT_EQ(Position(engine), stoppedAt);
    // Played time is 1000 + 1749 = 2749 ms, and the next millisecond reaches the end. The 500 ms
    // spent stopped do not count, which shows that Play went on from the stop position.
    chain.Advance(1749);
    EXPECT_TRUE(Playing(engine));
    chain.Advance(1);
    EXPECT_FALSE(Playing(engine));
    // Reaching the end rewinds the cursor, which is why the next Play starts from the beginning,
    // while a Play after Stop resumes. After 100 ms that gives about 11025 / 10 = 1102 bytes.
    EXPECT_EQ(Position(engine), 0u);
    engine.Play();
    chain.Advance(100);
    EXPECT_NEAR(Position(engine), 1102u, 1u);
}

TEST(AudioPlayTest, RestartRewindsAPlayingSound) {
    Chain chain;
    chain.Start();
    TKitSoundBuffer& tune = chain.audio->Sound(7);
    tune.Restart();
    chain.Advance(3000);
    EXPECT_GT(Position(tune), 60000u);
    tune.Restart();
    // Exactly 0 can be expected because no time passes on this device between calls to Advance.
    EXPECT_EQ(Position(tune), 0u);
    EXPECT_TRUE(Playing(tune));
}

TEST(AudioPlayTest, SettingsOutsideTheDevicesRangesFail) {
    Chain chain;
    chain.Start();
    TKitSoundBuffer& b = chain.audio->Sound(0);
    // Volume is attenuation only, so anything above 0 is refused. Pan ends at 10000 on either
    // side, and a position must lie inside the buffer: 8640 is refused where 8000 is accepted.
    EXPECT_RTL_MESSAGE(b.SetVolume(1), "SetVolume Failed");
    EXPECT_RTL_MESSAGE(b.SetPan(20000), "SetPan Failed");
    EXPECT_RTL_MESSAGE(b.SetPosition(8640), "SetPosition Failed");
    b.SetPosition(8000);
    EXPECT_EQ(Position(b), 8000u);
}

// --- lost buffers ------------------------------------------------------------------------

TEST(AudioLossTest, LostBufferIsDroppedSilentlyAndEveryBufferIsRebuiltAtItsStoredSettings) {
    // Play and Restart must treat a lost buffer alike, so the whole scenario runs once for each
    // with a fresh chain.
    for (bool viaRestart : {false, true}) {
        Chain chain;
        int initialized = 0;
        chain.audio->OnInitialize = [&](ui::Component*) { ++initialized; };
        chain.Start();
        // Leave every buffer changed, so that a rebuild shows.
        for (int i = 0; i < 13; ++i) {
            chain.audio->Sound(i).SetVolume(-5000);
            chain.audio->Sound(i).SetPan(700);
        }
        // Another sound is playing when the loss is found, so the silence checked further down
        // proves that the rebuild stopped it too.
        chain.audio->Sound(5).Restart();
        chain.audio->LoseBuffer(2);
        std::vector<std::string> calls;
        chain.audio->Trace = [&](const char* op, int i) {
            calls.push_back(op + std::to_string(i));
        };
        chain.captured->clear();
        if (viaRestart) {
            chain.audio->Sound(2).Restart();
        } else {
            chain.audio->Sound(2).Play();
        }
        // The rebuild neither repeats the dropped request nor issues one of its own, so the trace
        // holds just the caller's call.
        EXPECT_EQ(calls.size(), 1u);
        ASSERT_EQ(chain.audio->BufferCount(), 13);
        EXPECT_TRUE(AllAtStoredSettings(*chain.audio));
        // Still 13 and not 26: the device no longer lists the old buffers once the new ones are in
        // place.
        EXPECT_EQ(chain.audio->DirectSound()->SecondaryBuffers().size(), 13u);
        EXPECT_EQ(initialized, 1);
        // The request was dropped and the rebuild stopped what played: silence.
        chain.Advance(200);
        for (std::int16_t s : *chain.captured) ASSERT_EQ(s, 0);
        // The next call plays.
        chain.audio->Sound(2).Play();
        chain.Advance(200);
        int heard = 0;
        for (std::int16_t s : *chain.captured) heard += s != 0;
        EXPECT_GT(heard, 1000);
    }
}

TEST(AudioLossTest, ALostBufferIsWholeThroughItsOwnRebuild) {
    Chain chain;
    chain.Start();
    const std::int32_t size = chain.audio->Sound(2).Size();
    TKitSoundBuffer& lost = chain.audio->Sound(2);
    std::int32_t seen = -1;
    // Assigning here replaces the buffer's handler, so the test must call RebuildBuffers itself.
    // The handler is stored in the very object being replaced, so that object has to survive until
    // the handler returns, or both sender and the captures would be gone in mid-call.
    lost.OnRestore = [&](TKitSoundBuffer* sender) {
        chain.audio->RebuildBuffers(sender);
        seen = sender->Size();  // every buffer is new by now, this one included
    };
    chain.audio->LoseBuffer(2);
    lost.Play();
    EXPECT_EQ(seen, size);
    // The new buffer has another address than the old one. Only addresses are compared; the old
    // object is not used again.
    EXPECT_NE(&chain.audio->Sound(2), &lost);
    EXPECT_EQ(chain.audio->DirectSound()->SecondaryBuffers().size(), 13u);
}

class AudioFileLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a test opens it.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(BankBytes().data()),
                   static_cast<std::streamsize>(BankBytes().size()));
    }
    // A directory of its own, so that suites run side by side do not share the file.
    testing_support::TempDir dir_;
    // Must stay below dir_: members are initialised in order of declaration, and this one asks
    // dir_ for its path.
    std::string path_ = dir_.Path("kitsnd_test.sl10");
};

TEST_F(AudioFileLibraryTest, ListIsClearedAfterBuildingAndReadAgainAfterALoss) {
    Chain chain;
    chain.library->LoadFromFile(path_);
    chain.Start();
    EXPECT_EQ(chain.audio->BufferCount(), 13);
    EXPECT_EQ(chain.library->Count(), 0);  // the buffers hold the only copy

    // A rebuild needs the sounds again, so the emptied list is filled from the file, used, and
    // emptied once more; the count of 0 below shows the last step.
    chain.audio->LoseBuffer(4);
    chain.audio->Sound(4).Restart();
    EXPECT_EQ(chain.audio->BufferCount(), 13);
    EXPECT_TRUE(AllAtStoredSettings(*chain.audio));
    EXPECT_EQ(chain.library->Count(), 0);

    // Proof that the rebuild reads the file: without it the loss fails.
    std::remove(path_.c_str());
    chain.audio->LoseBuffer(4);
    // The file error passes out through Restart to the caller. The old buffers are gone by then,
    // including those that were not lost.
    EXPECT_RTL_MESSAGE(chain.audio->Sound(4).Restart(), "Cannot open file " + path_);
    EXPECT_FALSE(chain.audio->HasBuffers());
}

// --- library changes while running -----------------------------------------------------

TEST(AudioLibraryTest, WritingNoLibraryFreesEveryBuffer) {
    Chain chain;
    chain.Start();
    // Only the buffers go; the device stays, as the next lines still ask it for its list.
    chain.audio->SetSoundLibrary(nullptr);
    EXPECT_FALSE(chain.audio->HasBuffers());
    EXPECT_TRUE(chain.audio->DirectSound()->SecondaryBuffers().empty());
    EXPECT_RTL_MESSAGE(chain.audio->Sound(0), "A library must be assigned to SoundLibrary");
}

TEST(AudioLibraryTest, WritingAnotherLibraryRebuildsAtOnceWithoutOnInitialize) {
    Chain chain;
    int initialized = 0;
    chain.audio->OnInitialize = [&](ui::Component*) { ++initialized; };
    chain.Start();
    TKitSoundLib other(&chain.owner);
    // Filled before it is assigned, because the assignment builds the buffers straight away from
    // what the library holds.
    soundtest::ReadInto(other.Sounds(), SmallLibrary(2));
    chain.audio->SetSoundLibrary(&other);
    EXPECT_EQ(chain.audio->BufferCount(), 2);
    EXPECT_EQ(chain.audio->DirectSound()->SecondaryBuffers().size(), 2u);
    EXPECT_EQ(VolumeOf(chain.audio->Sound(1)), -300);
    EXPECT_EQ(initialized, 1);
}

TEST(AudioLibraryTest, RemovedLibraryLeavesTheBuffersPlayingUntilALoss) {
    Chain chain;
    auto library = std::make_unique<TKitSoundLib>(&chain.owner);
    soundtest::ReadInto(library->Sounds(), SmallLibrary(3));
    chain.Start();
    chain.audio->SetSoundLibrary(library.get());
    chain.audio->Sound(1).Play();
    // Unlike writing a null library, destroying the library only clears the reference. The buffers
    // carry their own sound data and go on working, as the Restart of sound 2 shows.
    library.reset();
    EXPECT_EQ(chain.audio->SoundLibrary(), nullptr);
    ASSERT_EQ(chain.audio->BufferCount(), 3);
    EXPECT_TRUE(Playing(chain.audio->Sound(1)));
    chain.audio->Sound(2).Restart();

    // The loss sets off a rebuild, which drops the buffers first and then finds no library to
    // build from, so sounds 1 and 2 go as well.
    chain.audio->LoseBuffer(0);
    chain.audio->Sound(0).Play();  // dropped, and with no library nothing is built again
    EXPECT_FALSE(chain.audio->HasBuffers());
    EXPECT_RTL_MESSAGE(chain.audio->Sound(0), "A library must be assigned to SoundLibrary");
}

}  // namespace
