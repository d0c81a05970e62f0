#pragma once
// The sound library: TKitSounds, a list of sounds with its stored form (the SL10 stream), and
// TKitSoundLib, the component on the form that owns one list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/rtl/stream.h"
#include "platform/ui/component.h"
#include "platform/ui/reader/persistent.h"

// A length byte and up to 11 characters; the bytes after the length are kept as they came.
struct SoundName {
    std::uint8_t Length = 0;
    char Chars[11] = {};
    std::string Text() const;
};

// One sound. The fields before Data are exactly the 44-byte record header of the stream,
// padding and unused name bytes included.
struct SoundRecord {
    ds::WaveFormat Format;
    SoundName Name;
    std::int32_t Pan = 0;
    std::int32_t Volume = 0;
    std::int32_t Size = 0;
    // Size bytes of samples, owned by the list the record came from.
    const std::uint8_t* Data = nullptr;
};
constexpr std::size_t kSoundHeaderSize = 44;
static_assert(offsetof(SoundRecord, Name) == 20 && offsetof(SoundRecord, Pan) == 32 &&
              offsetof(SoundRecord, Volume) == 36 && offsetof(SoundRecord, Size) == 40);

class TKitSounds : public ui::Persistent {
  public:
    TKitSounds();
    ~TKitSounds() override;
    TKitSounds(const TKitSounds&) = delete;
    TKitSounds& operator=(const TKitSounds&) = delete;

    const char* ClassName() const override { return "TKitSounds"; }

    // Replaces the content with an SL10 stream's. On any failure the list is left empty
    // (Id keeps what was read). Failures: "Not a valid Sound Library File" (magic),
    // "TKitSounds: GemMem Failed for FSounds" (count 0 or below, or no memory for the table),
    // "TKitSounds: GemMem Failed for Sound.Data" (a data length of 0, or no memory),
    // "Stream read error" (the stream ends early, or a data length below 0).
    void ReadData(rtl::Stream& stream);
    // Writes Id, Count and every record as held: the input of ReadData up to the end of its
    // last record, byte for byte.
    void WriteData(rtl::Stream& stream) const;
    // ReadData on the named file; "Cannot open file <name>" when it cannot be opened.
    void LoadFromFile(const std::string& fileName);
    // Releases every record and its data; Id stays.
    void Clear();

    // A copy of record i (0..Count-1, unchecked); its Data stays valid until this list is
    // next cleared, read or copied into.
    SoundRecord GetSound(int i) const { return items_[static_cast<std::size_t>(i)]; }
    std::int32_t Count() const { return count_; }
    // The magic as read or copied.
    const char* Id() const { return id_; }

    // Deep copy into another TKitSounds: an empty source leaves dest empty with its own Id.
    // Copying a list into itself changes nothing. Any other class fails with
    // "Cannot assign a TKitSounds to a <class>".
    void AssignTo(ui::Persistent& dest) const override;
    // The binary property "Sounds" (this list as an SL10 stream), stored while it has records.
    void DefineProperties(ui::Filer& filer) override;

  private:
    char id_[4] = {'S', 'L', '1', '0'};
    std::int32_t count_ = 0;
    std::vector<SoundRecord> items_;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};

class TKitSoundLib : public ui::Component {
  public:
    explicit TKitSoundLib(ui::Component* owner);
    ~TKitSoundLib() override;
    const char* ClassName() const override { return "TKitSoundLib"; }

    TKitSounds& Sounds() { return *sounds_; }
    const TKitSounds& Sounds() const { return *sounds_; }
    // Copies the given list into the owned one.
    void SetSounds(const TKitSounds& sounds) { sounds_->Assign(sounds); }
    std::int32_t Count() const { return sounds_ ? sounds_->Count() : 0; }

    // Empty for a library that came with the form.
    const std::string& FileName() const { return fileName_; }
    bool HasFileName() const { return !fileName_.empty(); }
    // Loads the list from the file; FileName is the given name only once that has worked.
    void LoadFromFile(const std::string& fileName);
    // Loads FileName again; "LoadFromFile must be called first" when there is none.
    void Reload();

    // "Sounds" is the owned list, so that the form reader reaches "Sounds.Sounds".
    ui::Persistent* GetSubObject(const std::string& name) override;

  private:
    std::unique_ptr<TKitSounds> sounds_;
    std::string fileName_;
};
