#pragma once
// Our stand-in for the sound device: a device object that makes sound buffers, and buffer
// objects that are filled once and then started, stopped and rewound. A software mixer turns
// every playing buffer into 44100 Hz 16-bit stereo for one output end (see output.h).
//
// Results are HRESULT-like: 0 for success, a negative code for a failure. The objects are
// reference counted: Release() gives an object back, and a device lives on until its last
// buffer has been released too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound/mixer.h"

namespace ds {

using Result = std::int32_t;

constexpr Result DS_OK = 0;
// The buffer's memory was lost; Restore it (its content is then silence) and fill it again.
constexpr Result DSERR_BUFFERLOST = static_cast<Result>(0x88780096u);
// Our own codes for everything else.
constexpr Result DSERR_INVALIDPARAM = static_cast<Result>(0x88780001u);
constexpr Result DSERR_INVALIDCALL = static_cast<Result>(0x88780002u);
constexpr Result DSERR_BADFORMAT = static_cast<Result>(0x88780003u);
constexpr Result DSERR_NODRIVER = static_cast<Result>(0x88780004u);
constexpr Result DSERR_OUTOFMEMORY = static_cast<Result>(0x88780005u);
constexpr Result DSERR_PRIOLEVELNEEDED = static_cast<Result>(0x88780006u);
constexpr Result DSERR_CONTROLUNAVAIL = static_cast<Result>(0x88780007u);

// Cooperative levels.
constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;
constexpr std::uint32_t DSSCL_EXCLUSIVE = 3;
constexpr std::uint32_t DSSCL_WRITEPRIMARY = 4;

// Buffer description flags.
constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x01;
constexpr std::uint32_t DSBCAPS_STATIC = 0x02;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;

// Play flags and status bits.
constexpr std::uint32_t DSBPLAY_LOOPING = 0x01;
constexpr std::uint32_t DSBSTATUS_PLAYING = 0x01;
constexpr std::uint32_t DSBSTATUS_BUFFERLOST = 0x02;
constexpr std::uint32_t DSBSTATUS_LOOPING = 0x04;

// Lock flags.
constexpr std::uint32_t DSBLOCK_FROMWRITECURSOR = 0x01;
constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x02;

// Ranges of the controls. Volume and pan are hundredths of a decibel.
constexpr std::int32_t DSBVOLUME_MIN = -10000;
constexpr std::int32_t DSBVOLUME_MAX = 0;
constexpr std::int32_t DSBPAN_LEFT = -10000;
constexpr std::int32_t DSBPAN_RIGHT = 10000;
constexpr std::uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
constexpr std::uint32_t DSBFREQUENCY_MAX = 200000;
constexpr std::uint32_t DSBSIZE_MIN = 4;
constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// The wave format as stored with every sound: the seven fields of the classic 18-byte
// format block, then 2 bytes of padding that travel with it unchanged.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
    std::uint8_t padding[2] = {0, 0};
};
static_assert(sizeof(WaveFormat) == 20);

// The size a buffer description declares. It is the 32-bit program's 20, not sizeof() on
// this machine: the field says which layout the caller means.
constexpr std::uint32_t kBufferDescSize = 20;

struct BufferDesc {
    std::uint32_t size = kBufferDescSize;
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    std::uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

// What the mixer produces, whatever the primary buffer's format says.
constexpr std::uint32_t kMixRate = 44100;
constexpr std::uint32_t kMixChannels = 2;

class AudioOutput;
class Device;

struct Releaser {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};

// A sound buffer. Primary buffers stand for the device's output and only take SetFormat,
// GetFormat, GetStatus, Play, Stop and Release; secondary buffers hold one sound each.
// Every call may be made from the user-interface thread while an output thread mixes.
class Buffer {
  public:
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Primary only. Needs DSSCL_PRIORITY or above. A refused format (the device was configured
    // to refuse, or the format is not PCM) leaves the device's own format in place.
    Result SetFormat(const WaveFormat& format);
    Result GetFormat(WaveFormat& format) const;

    // Hands out the bytes [offset, offset + bytes) as one region, or two when the range wraps
    // past the end. Only one lock at a time; while locked the buffer is mixed as silence.
    Result Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                void** region2, std::uint32_t* bytes2, std::uint32_t flags);
    // Takes back the regions exactly as Lock gave them.
    Result Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2);

    Result SetVolume(std::int32_t volume);  // DSBVOLUME_MIN..DSBVOLUME_MAX
    Result GetVolume(std::int32_t& volume) const;
    Result SetPan(std::int32_t pan);  // DSBPAN_LEFT..DSBPAN_RIGHT, 0 = centre
    Result GetPan(std::int32_t& pan) const;
    // DSBFREQUENCY_ORIGINAL, or DSBFREQUENCY_MIN..DSBFREQUENCY_MAX samples per second.
    Result SetFrequency(std::uint32_t frequency);
    Result GetFrequency(std::uint32_t& frequency) const;

    // Starts playing from the current position; reserved and priority must be 0. On a buffer
    // that is playing: DS_OK and no change. On a lost buffer: DSERR_BUFFERLOST. A buffer that
    // plays to its end without DSBPLAY_LOOPING stops by itself with its position back at 0.
    Result Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    // Stops; the position stays where playing stopped. DS_OK also when not playing.
    Result Stop();
    // A byte offset below the buffer's size, rounded down to a whole sample frame.
    Result SetCurrentPosition(std::uint32_t position);
    // The play position in bytes; the write position is the same (there is no hardware ahead).
    Result GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const;
    Result GetStatus(std::uint32_t& status) const;
    // Gives a lost buffer its memory back, filled with silence.
    Result Restore();
    // Gives the buffer back; returns the references left (0: the buffer is gone).
    std::uint32_t Release();

  private:
    friend class Device;
    Buffer(Device& device, bool primary, std::uint32_t flags, const WaveFormat& format,
           std::uint32_t bytes);
    ~Buffer();

    // Mixer side, called with the device's mutex held.
    void MixInto(float* accumulator, std::size_t frames);
    void Advance(std::uint64_t frames);
    // On a device whose end hears nothing: moves the buffer on by the time that passed since
    // it was last used, as mixing would have. Every call that reads or changes where it plays
    // settles it first.
    void Settle();
    void UpdateGains();
    void UpdateStep();
    std::uint32_t Frames() const {
        return static_cast<std::uint32_t>(data_.size() / format_.blockAlign);
    }

    Device& device_;
    const bool primary_;
    const std::uint32_t flags_;
    WaveFormat format_;
    std::vector<std::uint8_t> data_;
    MixSamples mix_;  // data_ as the mixer reads it
    std::uint32_t references_ = 1;

    bool playing_ = false;
    bool looping_ = false;
    bool lost_ = false;
    bool locked_ = false;
    void* lockRegion1_ = nullptr;
    void* lockRegion2_ = nullptr;
    std::uint32_t lockBytes1_ = 0, lockBytes2_ = 0;

    std::int32_t volume_ = 0;
    std::int32_t pan_ = 0;
    std::uint32_t frequency_ = 0;  // 0: the format's own rate
    float gainLeft_ = 1.0f, gainRight_ = 1.0f;
    // Play position in source frames, 32.32 fixed point, and the step per output frame.
    std::uint64_t position_ = 0;
    std::uint64_t step_ = 0;
    // The device's output frame the position stands at (an end that hears nothing).
    std::uint64_t movedTo_ = 0;
};

class Device {
  public:
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // window is the owner's window handle; any non-null value will do here.
    Result SetCooperativeLevel(const void* window, std::uint32_t level);
    // With DSBCAPS_PRIMARYBUFFER: the primary buffer (bufferBytes 0, no format). Otherwise a
    // stopped buffer of exactly bufferBytes bytes of silence at position 0, full volume,
    // centre pan: PCM, 1 or 2 channels, 8 (unsigned) or 16 (signed) bits, block alignment
    // channels x bytes per sample, a rate within the frequency range. Needs a cooperative level.
    Result CreateSoundBuffer(const BufferDesc& desc, Buffer** buffer, void* outer);
    // Gives the device back; returns the references left. Its buffers each hold one.
    std::uint32_t Release();

    // --- not part of the classic interface: for the hosts and the tests ---

    // Mixes `frames` output frames (interleaved left/right, 44100 Hz) into out, moving every
    // playing buffer on; with out == nullptr only moves them on. This is what the output
    // end's thread calls; it takes the device's lock. Returns whether a sound still plays
    // after these frames.
    bool Mix(std::int16_t* out, std::size_t frames);
    // Lets virtual time pass for an output end without a clock of its own (silent, capturing):
    // the buffers move on by that many milliseconds of output, so that sounds end and can be
    // played again as on a real device. vostrel-sim calls it as it moves its virtual clock,
    // before it runs what falls due at the new time. An end with its own clock (SDL) ignores
    // it. Fractions of an output frame are carried over, so many small steps add up exactly.
    // For an end that hears nothing (silent) the buffers are moved on when one is next used:
    // every buffer call sees them exactly where mixing would have left them.
    void AdvanceMs(std::uint32_t ms);
    // Marks the buffer's memory lost: it stops, and its next Play (or Lock) reports
    // DSERR_BUFFERLOST until it is restored. Returns DSERR_INVALIDPARAM for a buffer that
    // is not one of this device's live secondary buffers.
    Result LoseBuffer(Buffer* buffer);
    // The live secondary buffers in order of creation (for LoseBuffer by number).
    std::vector<Buffer*> SecondaryBuffers() const;
    // Milliseconds of output that AdvanceMs has let pass.
    std::uint64_t AdvancedMs() const { return advancedMs_; }

  private:
    friend class Buffer;
    friend Result DirectSoundCreate(const void*, Device**, void*);
    Device(std::unique_ptr<AudioOutput> output, bool refusePrimaryFormat);
    ~Device();
    void AddRef() { ++references_; }
    void Forget(Buffer* buffer);

    std::unique_ptr<AudioOutput> output_;
    const bool refusePrimaryFormat_;
    std::uint32_t references_ = 1;
    std::uint32_t level_ = 0;
    WaveFormat primaryFormat_;

    mutable std::mutex mutex_;  // guards every buffer's play state against the output thread
    std::vector<Buffer*> buffers_;
    std::vector<float> accumulator_;

    const bool hears_;
    std::uint64_t advancedMs_ = 0;
    std::uint64_t advancedFrames_ = 0;
};

// Opens the default device (guid must be null, outer must be null) as configured with
// SetDeviceFactory (device.h). DSERR_NODRIVER when there is no usable device.
Result DirectSoundCreate(const void* guid, Device** device, void* outer);

using DevicePtr = std::unique_ptr<Device, Releaser>;
using BufferPtr = std::unique_ptr<Buffer, Releaser>;

}  // namespace ds
