/*
 * Reads, holds, copies and writes a list of sounds, and gives a form component that loads one such
 * list from a named file. Both the file path and the form's binary property end in ReadData, which
 * checks the magic and count and then takes each header with its samples; WriteData sends the same
 * layout back. The sample bytes live in blocks_, while items_ holds the headers with plain
 * pointers into them, so the two vectors must be filled and cleared together, and count_ must
 * match their size.
 */
#include "sound/kitslib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/rtl/ascii.h"
#include "platform/rtl/exception.h"

static_assert(std::endian::native == std::endian::little,
              "record headers are read into memory as they are stored");

// The length byte comes straight from the stream, so it is capped at the array: a stored length of
// 200 gives 11 characters, not a read past Chars.
std::string SoundName::Text() const {
    return std::string(Chars, Length < sizeof(Chars) ? Length : sizeof(Chars));
}

namespace {

// Letter case is ignored, so "sl10" passes too. The bytes are kept in id_ as they came, and
// WriteData puts them back in that same case.
bool IsLibraryMagic(const char* id) {
    static constexpr char kMagic[4] = {'S', 'L', '1', '0'};
    for (int i = 0; i < 4; ++i) {
        char c = id[i];
        if (c == 0) return false;
        if (rtl::AsciiUpper(c) != kMagic[i]) return false;
    }
    return true;
}

}  // namespace

TKitSounds::TKitSounds() = default;

TKitSounds::~TKitSounds() { Clear(); }

void TKitSounds::Clear() {
    items_.clear();
    blocks_.clear();
    count_ = 0;
}

void TKitSounds::ReadData(rtl::Stream& stream) {
    Clear();
    try {
        char header[8];
        stream.ReadBuffer(header, sizeof(header));
        std::memcpy(id_, header, 4);
        std::int32_t count;
        std::memcpy(&count, header + 4, 4);
        if (!IsLibraryMagic(id_)) throw rtl::Exception("Not a valid Sound Library File");
        // A count of 0 is refused here, which is why DefineProperties stores the property only
        // while there are records.
        if (count <= 0) throw rtl::Exception("TKitSounds: GemMem Failed for FSounds");
        // The table grows as records arrive, so that a count the stream cannot hold costs
        // no memory before the read runs out.
        try {
            std::int64_t left = stream.Size() - stream.Position();
            // A record takes at least 45 bytes, the header and one sample byte, since a Size of 0
            // is refused. With 450 bytes left and a count of 1000, room for only 10 records is
            // reserved.
            std::int64_t fits = left / static_cast<std::int64_t>(kSoundHeaderSize + 1);
            auto reserve = static_cast<std::size_t>(std::min<std::int64_t>(count, fits));
            items_.reserve(reserve);
            blocks_.reserve(reserve);
        } catch (const std::bad_alloc&) {
            throw rtl::Exception("TKitSounds: GemMem Failed for FSounds");
        }
        for (std::int32_t i = 0; i < count; ++i) {
            SoundRecord record;
            stream.ReadBuffer(&record, kSoundHeaderSize);
            if (record.Size == 0) throw rtl::Exception("TKitSounds: GemMem Failed for Sound.Data");
            // Checked before allocating, so a huge Size in a short stream ends as a read error and
            // not as a large allocation.
            if (record.Size < 0 || record.Size > stream.Size() - stream.Position())
                throw rtl::EStreamError("Stream read error");
            std::unique_ptr<std::uint8_t[]> block(
                new (std::nothrow) std::uint8_t[static_cast<std::size_t>(record.Size)]);
            if (!block) throw rtl::Exception("TKitSounds: GemMem Failed for Sound.Data");
            stream.ReadBuffer(block.get(), static_cast<std::size_t>(record.Size));
            // The pointer stays good after the move below and when either vector grows, because
            // only the unique_ptr changes place, not the bytes it owns.
            record.Data = block.get();
            blocks_.push_back(std::move(block));
            items_.push_back(record);
            count_ = i + 1;
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void TKitSounds::WriteData(rtl::Stream& stream) const {
    stream.WriteBuffer(id_, 4);
    stream.WriteBuffer(&count_, 4);
    for (const SoundRecord& record : items_) {
        stream.WriteBuffer(&record, kSoundHeaderSize);
        stream.WriteBuffer(record.Data, static_cast<std::size_t>(record.Size));
    }
}

void TKitSounds::LoadFromFile(const std::string& fileName) {
    rtl::FileStream file(fileName, rtl::FileStream::Mode::OpenRead);
    ReadData(file);
}

void TKitSounds::AssignTo(ui::Persistent& dest) const {
    auto* target = dynamic_cast<TKitSounds*>(&dest);
    if (!target) {
        ui::Persistent::AssignTo(dest);
        return;
    }
    // Must come before Clear, which would otherwise destroy the very records about to be copied.
    if (target == this) return;
    target->Clear();
    if (count_ == 0) return;
    std::memcpy(target->id_, id_, 4);
    try {
        // With all the room taken here, the push_back calls in the loop cannot reallocate.
        target->items_.reserve(items_.size());
        target->blocks_.reserve(items_.size());
    } catch (const std::bad_alloc&) {
        target->Clear();
        throw rtl::Exception("TKitSounds.AssignTo failed (GetMem): " +
                             std::to_string(items_.size() * sizeof(SoundRecord)));
    }
    for (const SoundRecord& record : items_) {
        std::unique_ptr<std::uint8_t[]> block(
            new (std::nothrow) std::uint8_t[static_cast<std::size_t>(record.Size)]);
        if (!block) {
            target->Clear();
            throw rtl::Exception("TKitSounds.AssignTo failed");
        }
        std::memcpy(block.get(), record.Data, static_cast<std::size_t>(record.Size));
        SoundRecord copy = record;
        // The copied header still points at the source's samples; it must be turned to the new
        // block, or it would dangle once the source is cleared.
        copy.Data = block.get();
        target->blocks_.push_back(std::move(block));
        target->items_.push_back(copy);
    }
    target->count_ = count_;
}

void TKitSounds::DefineProperties(ui::Filer& filer) {
    ui::Persistent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Sounds", [this](rtl::Stream& s) { ReadData(s); }, [this](rtl::Stream& s) { WriteData(s); },
        count_ > 0);
}

TKitSoundLib::TKitSoundLib(ui::Component* owner)
    : ui::Component(owner), sounds_(std::make_unique<TKitSounds>()) {}

TKitSoundLib::~TKitSoundLib() = default;

void TKitSoundLib::LoadFromFile(const std::string& fileName) {
    // Dropped before the read, so a failed load leaves no name and Reload then refuses to run.
    fileName_.clear();
    sounds_->LoadFromFile(fileName);
    fileName_ = fileName;
}

void TKitSoundLib::Reload() {
    if (fileName_.empty()) throw rtl::Exception("LoadFromFile must be called first");
    // Passes a copy because LoadFromFile takes a reference and clears fileName_ first; given the
    // member itself, it would go on to open an empty name.
    LoadFromFile(std::string(fileName_));
}

ui::Persistent* TKitSoundLib::GetSubObject(const std::string& name) {
    if (name == "Sounds") return sounds_.get();
    return ui::Component::GetSubObject(name);
}
