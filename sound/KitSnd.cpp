/*
 * Turns each sound of a library into a device buffer and replaces the whole set when the device
 * loses one. Initialize opens the device, then BuildBuffers copies every sound, sets its pan and
 * volume and hooks OnRestore to RebuildBuffers. The game reaches a buffer through Sound; a Play
 * that finds it lost goes through Restore to that hook. A buffer can therefore be dropped from the
 * table in the middle of its own call, which is why buffers are shared and hold a reference to
 * themselves while restoring.
 */
#include "sound/KitSnd.h"

#include <cstring>
#include <new>

#include "platform/dsound/device.h"
#include "platform/rtl/exception.h"

// ---------------------------------------------------------------------------------------
// TKitSoundBuffer

TKitSoundBuffer::TKitSoundBuffer(ds::Device& device, const ds::WaveFormat& format,
                                 std::int32_t size, const std::uint8_t* data) {
    ds::WaveFormat copy = format;
    ds::BufferDesc desc;
    desc.size = ds::kBufferDescSize;
    // DirectSound grants these controls only at creation; without the pan and volume flags SetPan
    // and SetVolume would fail.
    desc.flags = ds::DSBCAPS_STATIC | ds::DSBCAPS_CTRLFREQUENCY | ds::DSBCAPS_CTRLPAN |
                 ds::DSBCAPS_CTRLVOLUME;
    desc.bufferBytes = static_cast<std::uint32_t>(size);
    desc.reserved = 0;
    desc.format = &copy;
    ds::Buffer* raw = nullptr;
    if (device.CreateSoundBuffer(desc, &raw, nullptr) != ds::DS_OK)
        throw rtl::Exception("CreateSoundBuffer Failed");
    buffer_.reset(raw);

    void* region1 = nullptr;
    void* region2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    if (buffer_->Lock(0, static_cast<std::uint32_t>(size), &region1, &bytes1, &region2, &bytes2,
                      0) != ds::DS_OK) {
        buffer_.reset();
        throw rtl::Exception("DirectSoundSurface Lock Failed");
    }
    // A lock of the whole buffer from offset 0 does not wrap around its end, so the first region
    // takes all the data and the second stays unused.
    std::memcpy(region1, data, bytes1);
    buffer_->Unlock(region1, bytes1, region2, bytes2);

    size_ = size;
    bits_ = format.bitsPerSample;
    channels_ = format.channels;
}

TKitSoundBuffer::~TKitSoundBuffer() { ReleaseDeviceBuffer(); }

// A second call finds buffer_ empty and does nothing, so FreeBuffers can release the device buffer
// early and the destructor can still run later.
void TKitSoundBuffer::ReleaseDeviceBuffer() {
    if (buffer_) {
        buffer_->Stop();
        buffer_.reset();
    }
}

void TKitSoundBuffer::Report(const char* op) const {
    // trace_ points at the component's Trace itself, so a callback assigned after the buffers were
    // built is heard too. A buffer made outside TKitAudio has no trace_ and reports nothing.
    if (trace_ && *trace_) (*trace_)(op, index_);
}

void TKitSoundBuffer::Play() {
    Report("Play");
    PlayStep();
}

void TKitSoundBuffer::Restart() {
    Report("Restart");
    StopStep();
    SetPositionStep(0);
    // Must stay last: if the buffer is lost, the rebuild empties buffer_, and a further step would
    // go through a null pointer.
    PlayStep();
}

void TKitSoundBuffer::Stop() {
    Report("Stop");
    StopStep();
}

void TKitSoundBuffer::PlayStep() {
    ds::Result r = buffer_->Play(0, 0, 0);
    if (r == ds::DS_OK) return;
    if (r == ds::DSERR_BUFFERLOST) {
        // The rebuild drops the table's reference to this buffer, so one is held here until the
        // call is over. It works only for a buffer owned by a shared pointer; otherwise
        // shared_from_this throws.
        const std::shared_ptr<TKitSoundBuffer> self = shared_from_this();
        Restore();
        return;
    }
    throw rtl::Exception("Play Failed");
}

void TKitSoundBuffer::StopStep() {
    if (buffer_->Stop() != ds::DS_OK) throw rtl::Exception("Stop Failed");
}

void TKitSoundBuffer::SetPositionStep(std::int32_t bytes) {
    if (buffer_->SetCurrentPosition(static_cast<std::uint32_t>(bytes)) != ds::DS_OK)
        throw rtl::Exception("SetPosition Failed");
}

void TKitSoundBuffer::SetPosition(std::int32_t bytes) { SetPositionStep(bytes); }

void TKitSoundBuffer::SetVolume(std::int32_t volume) {
    if (buffer_->SetVolume(volume) != ds::DS_OK) throw rtl::Exception("SetVolume Failed");
}

void TKitSoundBuffer::SetPan(std::int32_t pan) {
    if (buffer_->SetPan(pan) != ds::DS_OK) throw rtl::Exception("SetPan Failed");
}

void TKitSoundBuffer::Restore() {
    // The handler rebuilds every buffer, this one included.
    const std::shared_ptr<TKitSoundBuffer> self = shared_from_this();
    buffer_->Restore();
    // The handler is a member of this object, so self also keeps the running function itself alive
    // while the table is replaced.
    if (OnRestore) OnRestore(this);
}

// ---------------------------------------------------------------------------------------
// TKitAudio

TKitAudio::TKitAudio(ui::Component* owner) : ui::Component(owner) {}

TKitAudio::~TKitAudio() {
    // The sound buffers and the primary buffer go before the device that created them.
    FreeBuffers();
    primary_.reset();
    device_.reset();
}

void TKitAudio::Loaded() {
    ui::Component::Loaded();
    if (Owner()) {
        for (const ui::Component* c : Owner()->Components())
            if (std::strcmp(c->ClassName(), "TKitScreen") == 0) return;
    }
    Initialize();
}

void TKitAudio::Initialize() {
    if (device_) return;
    ds::Device* device = nullptr;
    if (ds::DirectSoundCreate(nullptr, &device, nullptr) != ds::DS_OK)
        throw rtl::Exception("Failed to Create DirectSound");
    device_.reset(device);
    if (device_->SetCooperativeLevel(Owner(), ds::DSSCL_PRIORITY) != ds::DS_OK)
        throw rtl::Exception("Failed to set directsound copoperative level");

    // The primary buffer is described without a size or format of its own; the format is asked for
    // separately once it exists.
    ds::BufferDesc desc;
    desc.size = ds::kBufferDescSize;
    desc.flags = ds::DSBCAPS_PRIMARYBUFFER;
    ds::Buffer* primary = nullptr;
    if (device_->CreateSoundBuffer(desc, &primary, nullptr) != ds::DS_OK)
        throw rtl::Exception("Failed to set directsound copoperative level");
    primary_.reset(primary);

    ds::WaveFormat format;
    format.formatTag = ds::WAVE_FORMAT_PCM;
    format.channels = 2;
    format.samplesPerSec = 44100;
    // Follows from the fields around it: 2 channels of 16 bits make 4 bytes a frame, and 44100
    // frames of 4 bytes make 176400 bytes a second.
    format.avgBytesPerSec = 176400;
    format.blockAlign = 4;
    format.bitsPerSample = 16;
    format.extraSize = 0;
    primary_->SetFormat(format);  // a refusal leaves the device's own format: play on

    buffers_.clear();
    // A library set before the device opens gets its buffers here; one set afterwards gets them in
    // SetSoundLibrary.
    if (library_ && !State().designing) {
        BuildBuffers();
        if (OnInitialize) OnInitialize(this);
    }
}

void TKitAudio::BuildBuffers() {
    // The callers here empty buffers_ first, since this function appends to it. Without sounds it
    // returns before bufferCount_ changes, so the earlier count stays.
    if (!library_ || library_->Count() == 0) return;
    bufferCount_ = library_->Count();
    try {
        buffers_.reserve(static_cast<std::size_t>(bufferCount_));
    } catch (const std::bad_alloc&) {
        throw rtl::Exception("Failed to allocate memory for Sound Buffers");
    }
    try {
        for (int i = 0; i < bufferCount_; ++i) {
            SoundRecord record = library_->Sounds().GetSound(i);
            auto buffer = std::make_shared<TKitSoundBuffer>(*device_, record.Format, record.Size,
                                                            record.Data);
            buffer->trace_ = &Trace;
            // The same number as the buffer's place in buffers_, so the trace and Sound(i) agree.
            buffer->index_ = i;
            TKitSoundBuffer* kept = buffer.get();
            // Stored before pan and volume are set, so that a failure in either is cleaned up with
            // the rest of the table. The raw pointer stays valid because the table now owns the
            // buffer.
            buffers_.push_back(std::move(buffer));
            kept->SetPan(record.Pan);
            kept->SetVolume(record.Volume);
            kept->OnRestore = [this](TKitSoundBuffer* sender) { RebuildBuffers(sender); };
        }
    } catch (...) {
        // No half-built table: Sound(i) then fails as if nothing had been built.
        FreeBuffers();
        throw;
    }
    // The device buffers hold their own copies by now. A library without a file name keeps its
    // sounds, as they are the only source for a later rebuild.
    if (library_->HasFileName()) library_->Sounds().Clear();
}

void TKitAudio::FreeBuffers() {
    // In index order; a moved-out vector keeps Sound(i) from reaching a dying buffer. The
    // device buffers go now, even that of a buffer whose own call is still running.
    std::vector<std::shared_ptr<TKitSoundBuffer>> old = std::move(buffers_);
    buffers_.clear();
    for (auto& b : old) {
        b->ReleaseDeviceBuffer();
        b.reset();
    }
}

void TKitAudio::RebuildBuffers(TKitSoundBuffer*) {
    FreeBuffers();
    // Needed because the last build emptied a library that has a file; without this the build
    // would find no sounds and leave the table empty.
    if (library_ && library_->HasFileName()) library_->Reload();
    BuildBuffers();
}

// Assigning the same library again is not a shortcut: its buffers are still freed and built anew.
void TKitAudio::SetSoundLibrary(TKitSoundLib* library) {
    FreeBuffers();
    library_ = library;
    if (!State().designing && device_) BuildBuffers();
}

void TKitAudio::Notification(ui::Component* component, ui::Operation operation) {
    ui::Component::Notification(component, operation);
    // Only the pointer is dropped. Buffers already built do not need the library and stay usable,
    // but after a loss there is nothing to rebuild them from and the table stays empty.
    if (operation == ui::Operation::Remove && !State().destroying && component &&
        component == library_)
        library_ = nullptr;
}

bool TKitAudio::SetReference(const std::string& property, ui::Component* target) {
    if (property != "SoundLibrary") return ui::Component::SetReference(property, target);
    auto* library = dynamic_cast<TKitSoundLib*>(target);
    // The cast gives null both for a null target and for a component of another type; only the
    // second is refused, while the first clears the library.
    if (target && !library) return false;
    SetSoundLibrary(library);
    return true;
}

bool TKitAudio::SetProperty(const std::string& name, const ui::PropValue& value,
                            ui::ReaderContext& context) {
    if (name == "SoundLibrary" && value.kind == ui::PropValue::Kind::Ident) {
        context.AddFixup(*this, name, value.text);
        return true;
    }
    if (name == "OnInitialize" && value.kind == ui::PropValue::Kind::Ident) {
        auto method = context.FindNotifyMethod(value.text);
        if (!method) return false;
        OnInitialize = std::move(method);
        return true;
    }
    return ui::Component::SetProperty(name, value, context);
}

TKitSoundBuffer& TKitAudio::Sound(int i) {
    // Also raised when a library is set but has no sounds, or after a failed build. The check
    // keeps size() - 1 in the message below from wrapping around at zero.
    if (buffers_.empty()) throw rtl::Exception("A library must be assigned to SoundLibrary");
    if (i < 0 || i >= static_cast<int>(buffers_.size()))
        throw rtl::Exception("Sound index " + std::to_string(i) + " is out of range 0.." +
                             std::to_string(buffers_.size() - 1));
    return *buffers_[static_cast<std::size_t>(i)];
}

// Nothing is rebuilt here; that waits for a Play or Restart that finds the buffer lost.
void TKitAudio::LoseBuffer(int i) { device_->LoseBuffer(Sound(i).DirectSoundBuffer()); }
