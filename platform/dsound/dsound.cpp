/*
 * Plays sounds in software: buffers hold PCM bytes and a play state, and the device sums those
 * that play into 16-bit stereo when its output end asks. The end calls Device::Mix, which lets the
 * buffers add themselves to a float accumulator and then converts the sum. For an end that hears
 * nothing, AdvanceMs only counts frames and Buffer::Settle catches a buffer up at its next use.
 * The device's mutex guards play state against the end's thread. A caller sets a cooperative
 * level, creates a buffer, fills it between Lock and Unlock, then plays it; a buffer keeps its
 * device alive until released.
 */
#include "platform/dsound/dsound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/dsound/output.h"

namespace ds {

namespace {

// CreateSoundBuffer refuses a description with a flag outside these two sets.
constexpr std::uint32_t kSecondaryFlags =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
constexpr std::uint32_t kPrimaryFlags =
    DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
// Slices of virtual time are mixed in pieces of this many frames, so that the accumulator
// stays small however long the host waits.
constexpr std::size_t kAdvanceChunk = 4096;

// The block alignment must match exactly, for example 4 for 16-bit stereo. That also keeps it
// above zero, which Frames() needs because it divides by it. avgBytesPerSec and extraSize are not
// looked at.
bool IsPlayableFormat(const WaveFormat& f) {
    if (f.formatTag != WAVE_FORMAT_PCM) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return false;
    return f.samplesPerSec >= DSBFREQUENCY_MIN && f.samplesPerSec <= DSBFREQUENCY_MAX;
}

// Hundredths of a decibel to an amplitude factor; the bottom of the range is silence.
float Gain(std::int32_t centibels) {
    // Volume and pan are added before they get here, so the sum can lie below the range: -6000
    // with 5000 of pan gives -11000, which is silence too.
    if (centibels <= DSBVOLUME_MIN) return 0.0f;
    // -2000 gives 0.1 and 0 gives 1.0.
    return static_cast<float>(std::pow(10.0, centibels / 2000.0));
}

// What GetFormat reports on a primary buffer until a SetFormat succeeds. The mix does not depend
// on it.
WaveFormat DevicesOwnFormat() {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = 2;
    f.samplesPerSec = 22050;
    f.bitsPerSample = 8;
    f.blockAlign = 2;
    f.avgBytesPerSec = 44100;
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Buffer

Buffer::Buffer(Device& device, bool primary, std::uint32_t flags, const WaveFormat& format,
               std::uint32_t bytes)
    : device_(device), primary_(primary), flags_(flags), format_(format) {
    if (!primary_) {
        // 8-bit samples are unsigned, so their silence is the midpoint 0x80; 16-bit samples are
        // signed and rest at 0.
        data_.assign(bytes, format_.bitsPerSample == 8 ? 0x80 : 0x00);
        mix_.Reset(Frames(), format_.channels, format_.bitsPerSample);
    }
    // The gains already start at 1.0, which fits volume 0 and pan 0, so only the step has to be
    // worked out.
    UpdateStep();
}

Buffer::~Buffer() = default;

Result Buffer::SetFormat(const WaveFormat& format) {
    if (!primary_) return DSERR_INVALIDCALL;
    std::lock_guard lock(device_.mutex_);
    if (device_.level_ < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (device_.refusePrimaryFormat_ || !IsPlayableFormat(format)) return DSERR_BADFORMAT;
    // The format is kept in the device, not in this buffer, so it outlives the buffer and is what
    // a later primary buffer reports.
    device_.primaryFormat_ = format;
    return DS_OK;
}

Result Buffer::GetFormat(WaveFormat& format) const {
    std::lock_guard lock(device_.mutex_);
    format = primary_ ? device_.primaryFormat_ : format_;
    return DS_OK;
}

Result Buffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** region1,
                    std::uint32_t* bytes1, void** region2, std::uint32_t* bytes2,
                    std::uint32_t flags) {
    if (primary_) return DSERR_INVALIDCALL;
    if (!region1 || !bytes1) return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_.mutex_);
    // Brings the position up to date first, since DSBLOCK_FROMWRITECURSOR below starts from it.
    Settle();
    if (lost_) return DSERR_BUFFERLOST;
    if (locked_) return DSERR_INVALIDCALL;
    const auto size = static_cast<std::uint32_t>(data_.size());
    // The caller's offset is ignored with this flag, and the caller's byte count with the next
    // one. Both together give the whole buffer, starting at the play position.
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = static_cast<std::uint32_t>(position_ >> 32) * format_.blockAlign;
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // With 1000 bytes in the buffer, offset 800 and 300 bytes wanted, the first region is 200
    // bytes at 800 and the second 100 bytes at 0.
    std::uint32_t first = std::min(bytes, size - offset);
    std::uint32_t second = bytes - first;
    // A range that wraps needs somewhere to put the second region. This is refused before any
    // output or lock state changes.
    if (second != 0 && (!region2 || !bytes2)) return DSERR_INVALIDPARAM;
    *region1 = data_.data() + offset;
    *bytes1 = first;
    if (region2) *region2 = second ? data_.data() : nullptr;
    if (bytes2) *bytes2 = second;
    locked_ = true;
    lockRegion1_ = *region1;
    lockBytes1_ = first;
    lockRegion2_ = second ? data_.data() : nullptr;
    lockBytes2_ = second;
    return DS_OK;
}

Result Buffer::Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2) {
    std::lock_guard lock(device_.mutex_);
    if (!locked_) return DSERR_INVALIDCALL;
    // Smaller byte counts than Lock gave are accepted, but not larger ones or other pointers. On a
    // mismatch the buffer stays locked, so the caller can try again.
    if (region1 != lockRegion1_ || bytes1 > lockBytes1_ ||
        (bytes2 != 0 && (region2 != lockRegion2_ || bytes2 > lockBytes2_)))
        return DSERR_INVALIDPARAM;
    locked_ = false;
    // The written bytes become samples once, here (or at the first play), not at every mix.
    mix_.Convert(data_.data(), static_cast<std::uint8_t*>(lockRegion1_) - data_.data(),
                 lockBytes1_);
    // Both regions are converted at their full locked length, whatever counts the caller passed
    // back.
    if (lockRegion2_) mix_.Convert(data_.data(), 0, lockBytes2_);
    return DS_OK;
}

Result Buffer::SetVolume(std::int32_t volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_.mutex_);
    // No Settle here or in SetPan: gains change how loud a sound is, not where it plays.
    volume_ = volume;
    UpdateGains();
    return DS_OK;
}

Result Buffer::GetVolume(std::int32_t& volume) const {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard lock(device_.mutex_);
    volume = volume_;
    return DS_OK;
}

Result Buffer::SetPan(std::int32_t pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_.mutex_);
    pan_ = pan;
    UpdateGains();
    return DS_OK;
}

Result Buffer::GetPan(std::int32_t& pan) const {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard lock(device_.mutex_);
    pan = pan_;
    return DS_OK;
}

Result Buffer::SetFrequency(std::uint32_t frequency) {
    if (primary_ || !(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL &&
        (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_.mutex_);
    // Time that has already passed must count at the old rate, so the buffer is moved on before
    // the step changes.
    Settle();
    frequency_ = frequency;
    UpdateStep();
    return DS_OK;
}

Result Buffer::GetFrequency(std::uint32_t& frequency) const {
    if (primary_ || !(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard lock(device_.mutex_);
    // DSBFREQUENCY_ORIGINAL is not reported back as 0; the caller gets the format's actual rate.
    frequency = frequency_ ? frequency_ : format_.samplesPerSec;
    return DS_OK;
}

Result Buffer::Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags) {
    if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING) != 0)
        return DSERR_INVALIDPARAM;
    {
        std::lock_guard lock(device_.mutex_);
        // A sound whose time ran out must be seen as stopped here. Otherwise the playing_ test
        // below would return DS_OK without starting it again.
        Settle();
        if (lost_) return DSERR_BUFFERLOST;
        // The new flags are dropped too: a sound that plays once does not become a loop unless it
        // is stopped first.
        if (playing_) return DS_OK;
        // An end that hears nothing never mixes: its sounds need no samples.
        if (!primary_ && device_.hears_) mix_.Prepare(data_.data());
        playing_ = true;
        looping_ = (flags & DSBPLAY_LOOPING) != 0;
    }
    // Called after the lock is released, because Mix takes the same non-recursive mutex and the
    // end may need it to get going.
    if (!primary_) device_.output_->Wake();
    return DS_OK;
}

Result Buffer::Stop() {
    std::lock_guard lock(device_.mutex_);
    // Must come before playing_ is cleared, since Settle moves only a playing buffer and the
    // position would otherwise miss the last stretch.
    Settle();
    playing_ = false;
    return DS_OK;
}

Result Buffer::SetCurrentPosition(std::uint32_t position) {
    if (primary_) return DSERR_INVALIDCALL;
    std::lock_guard lock(device_.mutex_);
    // Without this, time from before the call would later be added to the new position.
    Settle();
    if (position >= data_.size()) return DSERR_INVALIDPARAM;
    // The division drops a partial frame: byte 7 with 4-byte frames becomes frame 1, stored in the
    // upper 32 bits with a zero fraction.
    position_ = static_cast<std::uint64_t>(position / format_.blockAlign) << 32;
    return DS_OK;
}

Result Buffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const {
    if (primary_) return DSERR_INVALIDCALL;
    std::lock_guard lock(device_.mutex_);
    const_cast<Buffer*>(this)->Settle();  // looking is using: the time that passed counts
    auto bytes = static_cast<std::uint32_t>(position_ >> 32) * format_.blockAlign;
    if (play) *play = bytes;
    if (write) *write = bytes;
    return DS_OK;
}

Result Buffer::GetStatus(std::uint32_t& status) const {
    std::lock_guard lock(device_.mutex_);
    const_cast<Buffer*>(this)->Settle();
    status = 0;
    if (playing_) status |= DSBSTATUS_PLAYING;
    // looping_ keeps its value after a stop, so it counts only together with playing_.
    if (playing_ && looping_) status |= DSBSTATUS_LOOPING;
    if (lost_) status |= DSBSTATUS_BUFFERLOST;
    return DS_OK;
}

Result Buffer::Restore() {
    std::lock_guard lock(device_.mutex_);
    // A buffer that is not lost keeps its content. Position, volume, pan and frequency stay as
    // they were in either case.
    if (lost_) {
        std::fill(data_.begin(), data_.end(), format_.bitsPerSample == 8 ? 0x80 : 0x00);
        mix_.Reset(Frames(), format_.channels, format_.bitsPerSample);
        lost_ = false;
    }
    return DS_OK;
}

std::uint32_t Buffer::Release() {
    if (--references_ != 0) return references_;
    // Taken out before the delete, as device_ goes with this object. Forget comes first so that no
    // mix can reach a deleted buffer, and the device's Release last because it may delete the
    // device.
    Device& device = device_;
    device.Forget(this);
    delete this;
    device.Release();
    return 0;
}

// Pan only quietens the side it moves away from. Volume -1000 with pan 500 gives -1500 on the left
// (about 0.178) and -1000 on the right (about 0.316).
void Buffer::UpdateGains() {
    gainLeft_ = Gain(volume_ - std::max(pan_, 0));
    gainRight_ = Gain(volume_ + std::min(pan_, 0));
}

void Buffer::UpdateStep() {
    std::uint64_t rate = frequency_ ? frequency_ : format_.samplesPerSec;
    // A 22050 Hz sound gets 2^31, half a source frame per output frame; 44100 Hz gets exactly
    // 2^32.
    step_ = (rate << 32) / kMixRate;
}

void Buffer::Settle() {
    // Mixing already moves the buffers of such a device, so moving them here would count the time
    // twice.
    if (device_.hears_) return;
    const std::uint64_t now = device_.advancedFrames_;
    if (playing_ && now > movedTo_) Advance(now - movedTo_);
    // Set for a stopped buffer as well, so that idle time is not charged to it when it next
    // starts.
    movedTo_ = now;
}

void Buffer::Advance(std::uint64_t frames) {
    if (!playing_ || primary_) return;
    const std::uint64_t end = static_cast<std::uint64_t>(Frames()) << 32;
    while (frames > 0 && playing_) {
        // Bounded so that the product cannot overflow.
        const std::uint64_t n = std::min<std::uint64_t>(frames, 1u << 20);
        // The largest step is about 4.54 x 2^32, so this adds about 2^54 at most to a position of
        // at most 2^60.
        position_ += step_ * n;
        frames -= n;
        if (position_ >= end) {
            if (looping_ && end != 0) {
                // The remainder keeps the fraction and copes with several rounds at once: 37.5
                // frames into a 10-frame loop is 7.5.
                position_ %= end;
            } else {
                // Ends the loop as well; the frames left over are dropped.
                playing_ = false;
                position_ = 0;
            }
        }
    }
}

void Buffer::MixInto(float* acc, std::size_t frames) {
    if (!playing_ || primary_) return;
    const std::uint32_t n = Frames();
    // A locked buffer adds no sound while the caller may be writing to it, but its time still
    // runs, so it can reach its end while locked.
    if (locked_ || n == 0) {
        Advance(frames);
        return;
    }
    mix_.Prepare(data_.data());
    const MixSamples::State s =
        mix_.Mix(looping_, position_, step_, gainLeft_, gainRight_, acc, frames);
    // The state is carried to the next call, so a sound goes on where the last piece ended.
    position_ = s.position;
    playing_ = s.playing;
}

// ---------------------------------------------------------------------------------------
// Device

Device::Device(std::unique_ptr<AudioOutput> output, bool refusePrimaryFormat)
    : output_(std::move(output)),
      refusePrimaryFormat_(refusePrimaryFormat),
      primaryFormat_(DevicesOwnFormat()),
      hears_(output_->Hears()) {
    // Comes last, with all members ready, because the end may call Mix from its own thread as soon
    // as it starts.
    output_->Start([this](std::int16_t* out, std::size_t frames) { return Mix(out, frames); });
}

// The end's callback uses this device, and mutex_ and buffers_ are destroyed before output_, so
// the end has to be stopped first.
Device::~Device() { output_->Stop(); }

Result Device::SetCooperativeLevel(const void* window, std::uint32_t level) {
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mutex_);
    level_ = level;
    return DS_OK;
}

Result Device::CreateSoundBuffer(const BufferDesc& desc, Buffer** buffer, void* outer) {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer || desc.size != kBufferDescSize) return DSERR_INVALIDPARAM;
    if (level_ == 0) return DSERR_INVALIDCALL;
    Buffer* made = nullptr;
    if (desc.flags & DSBCAPS_PRIMARYBUFFER) {
        if ((desc.flags & ~kPrimaryFlags) || desc.bufferBytes != 0 || desc.format)
            return DSERR_INVALIDPARAM;
        // A primary buffer holds no bytes, and Mix passes over it even when it is marked as
        // playing.
        made = new (std::nothrow) Buffer(*this, true, desc.flags, primaryFormat_, 0);
        if (!made) return DSERR_OUTOFMEMORY;
    } else {
        if ((desc.flags & ~kSecondaryFlags) || !desc.format) return DSERR_INVALIDPARAM;
        if (!IsPlayableFormat(*desc.format)) return DSERR_BADFORMAT;
        if (desc.bufferBytes < DSBSIZE_MIN || desc.bufferBytes > DSBSIZE_MAX ||
            desc.bufferBytes < desc.format->blockAlign)
            return DSERR_INVALIDPARAM;
        // The constructor allocates the sound's memory itself, so a nothrow new would not catch
        // every failure here.
        try {
            made = new Buffer(*this, false, desc.flags, *desc.format, desc.bufferBytes);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
    }
    {
        // Only the list needs the lock; allocating and filling a large buffer does not hold up the
        // mix.
        std::lock_guard lock(mutex_);
        buffers_.push_back(made);
    }
    // Paired with the device.Release() at the end of Buffer::Release.
    AddRef();
    *buffer = made;
    return DS_OK;
}

std::uint32_t Device::Release() {
    if (--references_ != 0) return references_;
    delete this;
    return 0;
}

void Device::Forget(Buffer* buffer) {
    // Waits for a mix in progress, so once this returns the output thread no longer holds the
    // pointer.
    std::lock_guard lock(mutex_);
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

bool Device::Mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard lock(mutex_);
    const auto anyPlaying = [this] {
        return std::any_of(buffers_.begin(), buffers_.end(),
                           [](const Buffer* b) { return b->playing_ && !b->primary_; });
    };
    // The frames count as played although nobody gets samples.
    if (!out) {
        for (Buffer* b : buffers_)
            if (b->playing_) b->Advance(frames);
        return anyPlaying();
    }
    // Nothing plays: silence, without touching a sound.
    if (!anyPlaying()) {
        std::memset(out, 0, 2 * frames * sizeof *out);
        return false;
    }
    accumulator_.assign(2 * frames, 0.0f);
    for (Buffer* b : buffers_) b->MixInto(accumulator_.data(), frames);
    ToPcm16(accumulator_.data(), out, 2 * frames);
    // Asked again after mixing, so the result is false when the last sound ended within these
    // frames.
    return anyPlaying();
}

void Device::AdvanceMs(std::uint32_t ms) {
    advancedMs_ += ms;
    // Worked out from the total, not per call: ten steps of 1 ms reach frame 441, while adding 44
    // each time would stop at 440.
    std::uint64_t target = advancedMs_ * kMixRate / 1000;
    std::uint64_t frames = target - advancedFrames_;
    advancedFrames_ = target;
    // Nobody listens and nothing else moves the sounds: each is moved on when next used
    // (Buffer::Settle). Only this thread runs such a device, so no lock is needed here.
    if (!hears_) return;
    while (frames > 0) {
        auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kAdvanceChunk));
        // Called without the mutex, since an end that pulls samples here goes through Mix, which
        // locks it.
        output_->Advance(n);
        frames -= n;
    }
}

Result Device::LoseBuffer(Buffer* buffer) {
    std::lock_guard lock(mutex_);
    auto it = std::find(buffers_.begin(), buffers_.end(), buffer);
    // The pointer is looked up in the list before it is read, so one to a buffer already released
    // is refused.
    if (!buffer || it == buffers_.end() || buffer->primary_) return DSERR_INVALIDPARAM;
    // Fixes the position at the moment of loss. The bytes stay until Restore replaces them with
    // silence.
    buffer->Settle();
    buffer->lost_ = true;
    buffer->playing_ = false;
    return DS_OK;
}

// The pointers are borrowed: no reference is added, so one is good only until its buffer is
// released.
std::vector<Buffer*> Device::SecondaryBuffers() const {
    std::lock_guard lock(mutex_);
    std::vector<Buffer*> result;
    for (Buffer* b : buffers_)
        if (!b->primary_) result.push_back(b);
    return result;
}

}  // namespace ds
