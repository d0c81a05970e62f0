// The sound library: the SL10 reader's failures and edge cases, copying, the stored property
// and the library component's file handling.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/rtl/exception.h"
#include "sound_test_util.h"
#include "tests/support/temp_dir.h"

namespace {

using soundtest::Bytes;
using soundtest::MakeStream;
using soundtest::ReadInto;
using soundtest::RecordFields;

// Feeds hand-made SL10 byte streams to TKitSounds and checks what the list holds after reading,
// failing, clearing, copying and writing. Sounds are described as record fields, MakeStream turns
// them into bytes and ReadInto hands those to the list, so a test can put in wrong lengths or
// magic without a file. The fixture at the end writes the same bytes to disk for TKitSoundLib,
// which owns a list and remembers a file name.
RecordFields Record(std::string name, Bytes data, std::int32_t volume = 0) {
    RecordFields r;
    r.name = std::move(name);
    r.data = std::move(data);
    r.volume = volume;
    return r;
}

const Bytes kTwoSounds =
    MakeStream({Record("one", Bytes{1, 2, 3}, -100), Record("two", Bytes(40, 0x90), -200)});

TEST(SoundListReadTest, FailuresLeaveAnEmptyListWithTheirMessages) {
    struct Case {
        const char* what;
        Bytes stream;
        const char* message;
    };
    RecordFields empty = Record("empty", Bytes{});
    RecordFields negative = Record("neg", Bytes(8, 1));
    negative.dataLength = -5;
    // Ten bytes are present and the header claims 11, so the read is short by a single byte.
    RecordFields longer = Record("long", Bytes(10, 1));
    longer.dataLength = 11;
    Bytes inHeader = MakeStream({Record("a", Bytes(4, 1))});
    // Keeps the 8 bytes of magic and count and 30 bytes of the record, which ends the stream
    // inside the first record's header.
    inHeader.resize(8 + 30);
    Bytes zeroInMagic = kTwoSounds;
    // Replaces the '1' of "SL10", so a comparison that stopped at a zero would see only "SL"
    // there.
    zeroInMagic[2] = 0;
    // The case of data length 0 has a good record before the bad one, so a failure after the first
    // sound must empty the list too. A count of 0x7FFFFFFF must end as a short stream, not with
    // the memory message that counts of 0 and below give.
    const Case cases[] = {
        {"bad magic", MakeStream("SL11", 1, {Record("a", Bytes(4, 1))}),
         "Not a valid Sound Library File"},
        {"zero in magic", zeroInMagic, "Not a valid Sound Library File"},
        {"count 0", MakeStream("SL10", 0, {}), "TKitSounds: GemMem Failed for FSounds"},
        {"negative count", MakeStream("SL10", -3, {}), "TKitSounds: GemMem Failed for FSounds"},
        {"data length 0", MakeStream({Record("a", Bytes(4, 1)), empty}),
         "TKitSounds: GemMem Failed for Sound.Data"},
        {"negative data length", MakeStream({negative}), "Stream read error"},
        {"ends in the data", MakeStream({longer}), "Stream read error"},
        {"ends in a header", inHeader, "Stream read error"},
        {"ends in the stream header", Bytes{'S', 'L', '1', '0', 1}, "Stream read error"},
        {"nothing", Bytes{}, "Stream read error"},
        {"count above the records", MakeStream("SL10", 3, {Record("a", Bytes(4, 1))}),
         "Stream read error"},
        {"count far above the records", MakeStream("SL10", 0x7FFFFFFF, {Record("a", Bytes(4, 1))}),
         "Stream read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKitSounds sounds;
        // Two sounds go in first; otherwise the final count of 0 would also hold for a read that
        // touched nothing.
        ReadInto(sounds, kTwoSounds);
        ASSERT_EQ(sounds.Count(), 2);
        EXPECT_RTL_MESSAGE(ReadInto(sounds, c.stream), c.message);
        EXPECT_EQ(sounds.Count(), 0);
    }
}

TEST(SoundListReadTest, StreamErrorsAreTheStreamErrorClass) {
    TKitSounds sounds;
    EXPECT_THROW(ReadInto(sounds, Bytes{1, 2}), rtl::EStreamError);
}

TEST(SoundListReadTest, MagicIsComparedWithoutRegardToCase) {
    for (const char* magic : {"sl10", "Sl10", "SL10"}) {
        TKitSounds sounds;
        ReadInto(sounds, MakeStream(magic, 1, {Record("a", Bytes(4, 1))}));
        EXPECT_EQ(sounds.Count(), 1);
        EXPECT_EQ(std::string(sounds.Id(), 4), magic);
        // The magic is written back as it was read.
        rtl::MemoryStream out;
        sounds.WriteData(out);
        EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().begin() + 4), magic);
    }
}

TEST(SoundListReadTest, BytesAfterTheLastRecordAreIgnored) {
    Bytes padded = kTwoSounds;
    padded.insert(padded.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    TKitSounds sounds;
    rtl::SpanStream in(padded);
    sounds.ReadData(in);
    EXPECT_EQ(sounds.Count(), 2);
    // The read stops where the count says the records end, so the four added bytes stay in the
    // stream and do not come back in the output.
    EXPECT_EQ(in.Position(), static_cast<std::int64_t>(kTwoSounds.size()));
    rtl::MemoryStream out;
    sounds.WriteData(out);
    EXPECT_TRUE(out.Bytes() == kTwoSounds);
}

TEST(SoundListReadTest, RecordsHoldTheirHeadersAndData) {
    TKitSounds sounds;
    ReadInto(sounds, kTwoSounds);
    SoundRecord one = sounds.GetSound(0), two = sounds.GetSound(1);
    EXPECT_EQ(one.Name.Text(), "one");
    EXPECT_EQ(one.Volume, -100);
    EXPECT_EQ(one.Size, 3);
    EXPECT_EQ(one.Data[0], 1);
    EXPECT_EQ(one.Data[2], 3);
    EXPECT_EQ(two.Name.Text(), "two");
    EXPECT_EQ(two.Size, 40);
    EXPECT_EQ(two.Data[39], 0x90);
    EXPECT_EQ(two.Format.samplesPerSec, 11025u);
}

TEST(SoundListTest, ClearEmptiesButKeepsTheMagic) {
    TKitSounds sounds;
    // Lower case makes the check mean something: a Clear that put "SL10" back would fail it.
    ReadInto(sounds, MakeStream("sl10", 1, {Record("a", Bytes(4, 1))}));
    sounds.Clear();
    EXPECT_EQ(sounds.Count(), 0);
    EXPECT_EQ(std::string(sounds.Id(), 4), "sl10");
}

TEST(SoundListCopyTest, CopyIsDeepAndTakesTheMagic) {
    TKitSounds source, dest;
    ReadInto(source, MakeStream("sl10", 2, {Record("x", Bytes{7, 8}), Record("y", Bytes{9})}));
    ReadInto(dest, kTwoSounds);
    dest.Assign(source);
    ASSERT_EQ(dest.Count(), 2);
    EXPECT_EQ(std::string(dest.Id(), 4), "sl10");
    // Different addresses show that each list has its own data. Clearing the source then checks
    // that the copy reads on without it.
    EXPECT_NE(dest.GetSound(0).Data, source.GetSound(0).Data);
    source.Clear();
    EXPECT_EQ(dest.GetSound(0).Name.Text(), "x");
    EXPECT_EQ(dest.GetSound(0).Data[1], 8);
    EXPECT_EQ(dest.GetSound(1).Data[0], 9);
}

TEST(SoundListCopyTest, CopyingAnEmptyListEmptiesTheDestinationWhichKeepsItsMagic) {
    TKitSounds empty, full;
    // A stream with count 0 is refused, so an empty list with its own magic is made by reading one
    // sound and clearing it. The magic goes across only together with sounds: "SL10" stays here,
    // while the copy above took "sl10".
    ReadInto(empty, MakeStream("sl10", 1, {Record("a", Bytes(4, 1))}));
    empty.Clear();
    ReadInto(full, kTwoSounds);
    full.Assign(empty);
    EXPECT_EQ(full.Count(), 0);
    EXPECT_EQ(std::string(full.Id(), 4), "SL10");
}

TEST(SoundListCopyTest, CopyingIntoItselfKeepsTheList) {
    TKitSounds sounds;
    ReadInto(sounds, kTwoSounds);
    // Source and destination are one object, so an Assign that emptied the destination before
    // copying would lose both sounds.
    sounds.Assign(sounds);
    EXPECT_EQ(sounds.Count(), 2);
    EXPECT_EQ(sounds.GetSound(1).Data[0], 0x90);
}

TEST(SoundListCopyTest, OtherClassesCannotBeAssigned) {
    TKitSounds sounds;
    ui::Persistent plain;
    ui::Component component(nullptr);
    TKitSoundLib library(nullptr);
    EXPECT_RTL_MESSAGE(sounds.AssignTo(plain), "Cannot assign a TKitSounds to a TPersistent");
    EXPECT_RTL_MESSAGE(sounds.AssignTo(library), "Cannot assign a TKitSounds to a TKitSoundLib");
    EXPECT_RTL_MESSAGE(sounds.Assign(component), "Cannot assign a TComponent to a TKitSounds");
}

// Records what DefineProperties declares, as the form reader and writer would.
class RecordingFiler : public ui::Filer {
  public:
    void DefineBinaryProperty(const std::string& name, std::function<void(rtl::Stream&)> reader,
                              std::function<void(rtl::Stream&)> writer, bool hasData) override {
        names.push_back(name);
        read = std::move(reader);
        write = std::move(writer);
        stored = hasData;
    }
    std::vector<std::string> names;
    std::function<void(rtl::Stream&)> read, write;
    bool stored = false;
};

TEST(SoundListPropertyTest, DeclaresSoundsAsABinaryPropertyStoredWhileFull) {
    TKitSounds sounds;
    RecordingFiler filer;
    sounds.DefineProperties(filer);
    ASSERT_EQ(filer.names, std::vector<std::string>{"Sounds"});
    // An empty list declares the property without data; a stream with count 0 could not be read
    // back anyway.
    EXPECT_FALSE(filer.stored);

    rtl::SpanStream in(kTwoSounds);
    filer.read(in);
    EXPECT_EQ(sounds.Count(), 2);
    // Whether there is data is passed as a plain bool at the declaration, so the first filer still
    // says false; a second declaration is needed to see the filled list.
    RecordingFiler again;
    sounds.DefineProperties(again);
    EXPECT_TRUE(again.stored);
    rtl::MemoryStream out;
    again.write(out);
    EXPECT_TRUE(out.Bytes() == kTwoSounds);
}

class SoundLibraryTest : public ::testing::Test {
  protected:
    // The temporary stream closes at the end of the statement, before a test opens the file.
    // Writing again truncates, so other contents can follow under the same path.
    void WriteFile(const Bytes& bytes) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A directory of its own, so that suites run side by side do not share the file.
    testing_support::TempDir dir_;
    // Must stay below dir_: members are initialised in the order of declaration and this one asks
    // dir_ for its path.
    std::string path_ = dir_.Path("kitslib_test.sl10");
};

TEST_F(SoundLibraryTest, FormReaderReachesTheListThroughSounds) {
    TKitSoundLib library(nullptr);
    EXPECT_STREQ(library.ClassName(), "TKitSoundLib");
    EXPECT_STREQ(library.Sounds().ClassName(), "TKitSounds");
    EXPECT_EQ(library.GetSubObject("Sounds"), &library.Sounds());
    EXPECT_EQ(library.GetSubObject("Other"), nullptr);
    EXPECT_EQ(library.Count(), 0);
}

TEST_F(SoundLibraryTest, ReloadNeedsAFileName) {
    TKitSoundLib library(nullptr);
    ReadInto(library.Sounds(), kTwoSounds);
    EXPECT_FALSE(library.HasFileName());
    // The missing name is found before the list is touched, so the two sounds read from memory
    // survive.
    EXPECT_RTL_MESSAGE(library.Reload(), "LoadFromFile must be called first");
    EXPECT_EQ(library.Count(), 2);
}

TEST_F(SoundLibraryTest, LoadFromFileSetsTheNameOnlyWhenItWorked) {
    TKitSoundLib library(nullptr);
    WriteFile(kTwoSounds);
    library.LoadFromFile(path_);
    EXPECT_EQ(library.FileName(), path_);
    EXPECT_EQ(library.Count(), 2);

    // With the list emptied, the count of 2 after Reload can only come from the file.
    library.Sounds().Clear();
    library.Reload();
    EXPECT_EQ(library.Count(), 2);

    const std::string missing = path_ + ".missing";
    EXPECT_RTL_MESSAGE(library.LoadFromFile(missing), "Cannot open file " + missing);
    // A failed open also drops the name of the earlier good load, so Reload cannot fall back on
    // the old file.
    EXPECT_EQ(library.FileName(), "");

    WriteFile(MakeStream("XL10", 1, {Record("a", Bytes(4, 1))}));
    EXPECT_RTL_MESSAGE(library.LoadFromFile(path_), "Not a valid Sound Library File");
    EXPECT_FALSE(library.HasFileName());
}

TEST_F(SoundLibraryTest, AssigningSoundsCopiesIntoTheOwnedList) {
    TKitSoundLib library(nullptr);
    TKitSounds given;
    ReadInto(given, kTwoSounds);
    // The address is kept to show that SetSounds copies into the list the library already has, so
    // pointers to that list stay good and the given one may be cleared.
    TKitSounds* owned = &library.Sounds();
    library.SetSounds(given);
    EXPECT_EQ(&library.Sounds(), owned);
    EXPECT_EQ(library.Count(), 2);
    given.Clear();
    EXPECT_EQ(library.Sounds().GetSound(1).Size, 40);
}

}  // namespace
