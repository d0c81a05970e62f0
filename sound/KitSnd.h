#pragma once
// The audio component: TKitAudio opens the sound device while the form loads and turns every
// sound of its SoundLibrary into one TKitSoundBuffer, which the game then only starts, stops
// and rewinds. A lost buffer is answered by building all buffers anew.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/ui/component.h"
#include "sound/kitslib.h"

class TKitAudio;

// Held by shared pointers: a buffer whose loss rebuilds every buffer outlives its own call.
class TKitSoundBuffer : public std::enable_shared_from_this<TKitSoundBuffer> {
  public:
    // Makes a device buffer of size bytes in the given format and copies data into it.
    // Failures: "CreateSoundBuffer Failed", "DirectSoundSurface Lock Failed".
    TKitSoundBuffer(ds::Device& device, const ds::WaveFormat& format, std::int32_t size,
                    const std::uint8_t* data);
    // Stops and releases the device buffer. A failing Stop is not reported here: destruction
    // always completes.
    ~TKitSoundBuffer();
    TKitSoundBuffer(const TKitSoundBuffer&) = delete;
    TKitSoundBuffer& operator=(const TKitSoundBuffer&) = delete;

    // Plays once from the current position; a playing buffer goes on unchanged. A lost buffer
    // is restored instead and the request dropped silently: OnRestore (the audio component's
    // rebuild) then replaces every buffer, and this one is let go once its call returns. Other
    // failures: "Play Failed".
    void Play();
    // Stop, SetPosition(0), Play, with their failures in that order.
    void Restart();
    void Stop();                           // "Stop Failed"
    void SetVolume(std::int32_t volume);   // "SetVolume Failed"
    void SetPan(std::int32_t pan);         // "SetPan Failed"
    void SetPosition(std::int32_t bytes);  // "SetPosition Failed"
    // Restores the device buffer (result ignored), then raises OnRestore with this as sender;
    // the buffer lives until Restore returns, whatever the handler does.
    void Restore();

    std::function<void(TKitSoundBuffer* sender)> OnRestore;

    std::int32_t Size() const { return size_; }
    std::uint32_t Channels() const { return channels_; }
    std::uint32_t Bits() const { return bits_; }
    ds::Buffer* DirectSoundBuffer() const { return buffer_.get(); }

  private:
    friend class TKitAudio;
    void PlayStep();
    void StopStep();
    void SetPositionStep(std::int32_t bytes);
    void Report(const char* op) const;
    // Stops and releases the device buffer, as the destructor does.
    void ReleaseDeviceBuffer();

    ds::BufferPtr buffer_;
    std::int32_t size_ = 0;
    std::uint32_t channels_ = 0;
    std::uint32_t bits_ = 0;
    // Where Play, Restart and Stop report themselves: the owner's Trace and our index.
    const std::function<void(const char*, int)>* trace_ = nullptr;
    int index_ = -1;
};

class TKitAudio : public ui::Component {
  public:
    explicit TKitAudio(ui::Component* owner);
    // Frees the buffers, then releases the primary buffer and the device. It never touches the
    // library, which the owner destroys first.
    ~TKitAudio() override;
    const char* ClassName() const override { return "TKitAudio"; }

    // Initialize, unless the owner holds a TKitScreen, which starts its audio components itself.
    void Loaded() override;
    // Opens the default device at DSSCL_PRIORITY for the owner's window (the owner stands for
    // it: there must be one), makes the primary buffer, asks for 44100 Hz 16-bit stereo
    // (a refusal is ignored) and, with a library and not at design time, builds the buffers
    // and raises OnInitialize. It runs once: with a device open it does nothing. Failures: "Failed
    // to Create DirectSound", "Failed to set directsound copoperative level", and those of
    // BuildBuffers.
    void Initialize();

    TKitSoundLib* SoundLibrary() const { return library_; }
    // Frees the buffers, keeps the new library (may be null) and, with a device and not at
    // design time, builds the buffers again (OnInitialize is not raised).
    void SetSoundLibrary(TKitSoundLib* library);

    // One buffer per sound of the library, with its stored pan and volume; a library with a
    // FileName is then emptied (it is read again after a loss). Nothing without a library or
    // without sounds. A failure frees what was built. Failures: those of TKitSoundBuffer.
    void BuildBuffers();
    // Destroys the buffers in index order; BufferCount keeps its value.
    void FreeBuffers();
    // The answer to a lost buffer: free, reload a library with a FileName, build again.
    void RebuildBuffers(TKitSoundBuffer* sender);

    void Notification(ui::Component* component, ui::Operation operation) override;
    // "SoundLibrary" takes a TKitSoundLib (or null); anything else is refused.
    bool SetReference(const std::string& property, ui::Component* target) override;
    // "SoundLibrary" (a component name: resolved later through SetReference) and
    // "OnInitialize" (a method of the form).
    bool SetProperty(const std::string& name, const ui::PropValue& value,
                     ui::ReaderContext& context) override;

    // The buffer of sound i. "A library must be assigned to SoundLibrary" while there are no
    // buffers; an index outside 0..BufferCount-1 fails with
    // "Sound index <i> is out of range 0..<BufferCount-1>". The buffer may be replaced by the
    // next call on any buffer (a loss rebuilds them all): use it at once.
    TKitSoundBuffer& Sound(int i);
    std::int32_t BufferCount() const { return bufferCount_; }
    bool HasBuffers() const { return !buffers_.empty(); }

    std::function<void(ui::Component* sender)> OnInitialize;
    // Called at the start of every Play, Restart and Stop of a buffer with "Play", "Restart"
    // or "Stop" and the sound's index (Restart does not report its own steps). vostrel-sim's
    // dump lists these.
    std::function<void(const char* op, int index)> Trace;

    // The device, once Initialize has opened it: vostrel-sim moves it on with AdvanceMs.
    ds::Device* DirectSound() const { return device_.get(); }
    // Marks sound i's present device buffer lost (vostrel-sim's "lose N"); Sound(i)'s rules.
    void LoseBuffer(int i);

  private:
    ds::DevicePtr device_;
    TKitSoundLib* library_ = nullptr;
    std::vector<std::shared_ptr<TKitSoundBuffer>> buffers_;
    std::int32_t bufferCount_ = 0;
    ds::BufferPtr primary_;
};
