#include "platform/dsound/mixer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ds {

namespace {

constexpr float kFrac = 1.0f / 4294967296.0f;

// count frames with no end in between: the caller has counted them.
template <unsigned Channels>
void MixAnyStep(const float* __restrict s, std::uint64_t position, std::uint64_t step,
                float gainLeft, float gainRight, float* __restrict acc, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Channels == 1) {
        // Four frames at a time, each worked out exactly as below.
        const __m128 left = _mm_set1_ps(gainLeft), right = _mm_set1_ps(gainRight);
        const __m128 scale = _mm_set1_ps(kFrac), k65536 = _mm_set1_ps(65536.0f);
        for (; i + 4 <= count; i += 4) {
            std::uint64_t p[4];
            for (int k = 0; k < 4; ++k, position += step) p[k] = position;
            const float* q[4];
            for (int k = 0; k < 4; ++k) q[k] = s + (p[k] >> 32);
            // Each frame's sample and the next as one 8-byte load, then split into the four
            // samples and the four next ones.
            const auto pair = [](const float* f) { return reinterpret_cast<const __m64*>(f); };
            const __m128 p01 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(q[0])), pair(q[1]));
            const __m128 p23 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pair(q[2])), pair(q[3]));
            const __m128 a = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 b = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
            // The fraction's 32 bits as two exact halves: one rounding, as a direct conversion.
            const __m128i low = _mm_setr_epi32(
                static_cast<int>(p[0] & 0xFFFFFFFFu), static_cast<int>(p[1] & 0xFFFFFFFFu),
                static_cast<int>(p[2] & 0xFFFFFFFFu), static_cast<int>(p[3] & 0xFFFFFFFFu));
            const __m128 high16 = _mm_cvtepi32_ps(_mm_srli_epi32(low, 16));
            const __m128 low16 = _mm_cvtepi32_ps(_mm_and_si128(low, _mm_set1_epi32(0xFFFF)));
            const __m128 frac = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(high16, k65536), low16), scale);
            const __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), frac));
            const __m128 l = _mm_mul_ps(v, left), r = _mm_mul_ps(v, right);
            float* out = acc + 2 * i;
            _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_unpacklo_ps(l, r)));
            _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_unpackhi_ps(l, r)));
        }
    }
#endif
    for (; i < count; ++i, position += step) {
        const auto index = static_cast<std::size_t>(position >> 32);
        const float frac = static_cast<float>(position & 0xFFFFFFFFu) * kFrac;
        if constexpr (Channels == 1) {
            const float a = s[index];
            const float v = a + (s[index + 1] - a) * frac;
            acc[2 * i] += v * gainLeft;
            acc[2 * i + 1] += v * gainRight;
        } else {
            float l = s[2 * index], r = s[2 * index + 1];
            l += (s[2 * index + 2] - l) * frac;
            r += (s[2 * index + 3] - r) * frac;
            acc[2 * i] += l * gainLeft;
            acc[2 * i + 1] += r * gainRight;
        }
    }
}

#if defined(__SSE2__)
// The game's sounds are 11025 or 22050 Hz: each source frame then gives exactly Phases output
// frames, always at the same fractions 0, 1/Phases, ... once a frame starts at a whole source
// frame. Then every fraction is a constant and the samples are read four at a time in order,
// with the same arithmetic per frame as above. Returns the frames mixed; from the source frame
// at `index` on, whole groups only (4 source floats each), at most count frames.
template <unsigned Channels, unsigned Phases>
std::size_t MixWholePhases(const float* __restrict s, std::size_t index, float gainLeft,
                           float gainRight, float* __restrict acc, std::size_t count) {
    constexpr unsigned kGroupFrames = 4 / Channels;  // source frames in one load
    constexpr std::size_t kOut = kGroupFrames * Phases;
    __m128 frac[Phases];
    for (unsigned q = 0; q < Phases; ++q)
        frac[q] = _mm_set1_ps(static_cast<float>(q * (0x100000000u / Phases)) * kFrac);
    const float* src = s + index * Channels;
    std::size_t done = 0;
    for (; done + kOut <= count; done += kOut, src += 4, acc += 2 * kOut) {
        const __m128 a = _mm_loadu_ps(src), d = _mm_sub_ps(_mm_loadu_ps(src + Channels), a);
        __m128 v[Phases];
        for (unsigned q = 0; q < Phases; ++q) v[q] = _mm_add_ps(a, _mm_mul_ps(d, frac[q]));
        // The output frames in order, each as its left and right sample before the gains.
        __m128 lr[kOut / 2];
        if constexpr (Channels == 1) {
            // Frame order: each source frame's phases, then the next frame's.
            __m128 row[4];
            if constexpr (Phases == 1) {
                row[0] = v[0];
            } else if constexpr (Phases == 2) {
                row[0] = _mm_unpacklo_ps(v[0], v[1]);
                row[1] = _mm_unpackhi_ps(v[0], v[1]);
            } else {
                const __m128 t0 = _mm_unpacklo_ps(v[0], v[1]), t1 = _mm_unpacklo_ps(v[2], v[3]);
                const __m128 t2 = _mm_unpackhi_ps(v[0], v[1]), t3 = _mm_unpackhi_ps(v[2], v[3]);
                row[0] = _mm_movelh_ps(t0, t1);
                row[1] = _mm_movehl_ps(t1, t0);
                row[2] = _mm_movelh_ps(t2, t3);
                row[3] = _mm_movehl_ps(t3, t2);
            }
            const __m128 left = _mm_set1_ps(gainLeft), right = _mm_set1_ps(gainRight);
            for (unsigned k = 0; k < Phases; ++k) {
                const __m128 l = _mm_mul_ps(row[k], left), r = _mm_mul_ps(row[k], right);
                lr[2 * k] = _mm_unpacklo_ps(l, r);
                lr[2 * k + 1] = _mm_unpackhi_ps(l, r);
            }
        } else {
            const __m128 gains = _mm_setr_ps(gainLeft, gainRight, gainLeft, gainRight);
            if constexpr (Phases == 1) {
                lr[0] = v[0];
            } else {
                for (unsigned q = 0; q < Phases; q += 2) {
                    lr[q / 2] = _mm_movelh_ps(v[q], v[q + 1]);
                    lr[Phases / 2 + q / 2] = _mm_movehl_ps(v[q + 1], v[q]);
                }
            }
            for (auto& x : lr) x = _mm_mul_ps(x, gains);
        }
        for (std::size_t k = 0; k < kOut / 2; ++k)
            _mm_storeu_ps(acc + 4 * k, _mm_add_ps(_mm_loadu_ps(acc + 4 * k), lr[k]));
    }
    return done;
}
#endif

// count frames with no end in between: the caller has counted them.
template <unsigned Channels>
void MixRun(const float* __restrict s, std::uint64_t position, std::uint64_t step, float gainLeft,
            float gainRight, float* __restrict acc, std::size_t count) {
#if defined(__SSE2__)
    constexpr std::uint64_t kWhole = std::uint64_t{1} << 32;
    const unsigned phases = step == kWhole       ? 1
                            : step == kWhole / 2 ? 2
                            : step == kWhole / 4 ? 4
                                                 : 0;
    if (phases != 0 && (position & (step - 1)) == 0) {
        // Up to the next whole source frame as any other step, then whole groups.
        std::size_t lead = 0;
        while (lead < count && (position & 0xFFFFFFFFu) != 0) ++lead, position += step;
        MixAnyStep<Channels>(s, position - lead * step, step, gainLeft, gainRight, acc, lead);
        acc += 2 * lead;
        count -= lead;
        const auto index = static_cast<std::size_t>(position >> 32);
        std::size_t n =
            phases == 1   ? MixWholePhases<Channels, 1>(s, index, gainLeft, gainRight, acc, count)
            : phases == 2 ? MixWholePhases<Channels, 2>(s, index, gainLeft, gainRight, acc, count)
                          : MixWholePhases<Channels, 4>(s, index, gainLeft, gainRight, acc, count);
        position += step * n;
        acc += 2 * n;
        count -= n;
    }
#endif
    MixAnyStep<Channels>(s, position, step, gainLeft, gainRight, acc, count);
}

}  // namespace

void MixSamples::Reset(std::uint32_t frames, unsigned channels, unsigned bits) {
    frames_ = frames;
    channels_ = channels;
    bits_ = bits;
    prepared_ = false;
    std::vector<float>().swap(samples_);
}

void MixSamples::Prepare(const std::uint8_t* data) {
    if (prepared_) return;
    samples_.assign((static_cast<std::size_t>(frames_) + 1) * channels_, 0.0f);
    prepared_ = true;
    Convert(data, 0, static_cast<std::size_t>(frames_) * channels_ * (bits_ / 8));
}

void MixSamples::Convert(const std::uint8_t* data, std::size_t from, std::size_t bytes) {
    if (!prepared_) return;
    const std::size_t width = bits_ / 8;
    const std::size_t total = static_cast<std::size_t>(frames_) * channels_;
    const std::size_t first = from / width;
    const std::size_t last = std::min(total, (from + bytes + width - 1) / width);
    for (std::size_t i = first; i < last; ++i) {
        if (bits_ == 8) {
            samples_[i] = (static_cast<float>(data[i]) - 128.0f) * 256.0f;
        } else {
            std::int16_t v;
            std::memcpy(&v, data + 2 * i, 2);
            samples_[i] = static_cast<float>(v);
        }
    }
}

MixSamples::State MixSamples::Mix(bool looping, std::uint64_t position, std::uint64_t step,
                                  float gainLeft, float gainRight, float* acc, std::size_t count) {
    // After the last frame comes the first again when looping, else the last once more.
    float* guard = samples_.data() + static_cast<std::size_t>(frames_) * channels_;
    const float* from = looping ? samples_.data() : guard - channels_;
    std::copy(from, from + channels_, guard);

    const std::uint64_t end = static_cast<std::uint64_t>(frames_) << 32;
    while (count > 0) {
        // The frames mixed before the position reaches the end.
        const std::uint64_t before = (end - position + step - 1) / step;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(before, count));
        if (channels_ == 1) {
            MixRun<1>(samples_.data(), position, step, gainLeft, gainRight, acc, n);
        } else {
            MixRun<2>(samples_.data(), position, step, gainLeft, gainRight, acc, n);
        }
        position += step * n;
        acc += 2 * n;
        count -= n;
        if (position >= end) {
            if (!looping) return {0, false};
            position %= end;
        }
    }
    return {position, true};
}

void ToPcm16(const float* acc, std::int16_t* out, std::size_t samples) {
    // Adding and taking away 1.5 * 2^23 rounds a float of this range to the nearest integer,
    // ties to even, as lrint does, in a loop the compiler can widen.
    constexpr float kRound = 12582912.0f;
    std::size_t i = 0;
#if defined(__SSE2__)
    // The same clamp and rounding eight samples at a time; the values are whole and in range,
    // so truncating and packing them changes nothing.
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    const __m128 round = _mm_set1_ps(kRound);
    const auto whole = [&](const float* f) {
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(f), low), high);
        return _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(v, round), round));
    };
    for (; i + 8 <= samples; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packs_epi32(whole(acc + i), whole(acc + i + 4)));
#endif
    for (; i < samples; ++i) {
        const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
        out[i] = static_cast<std::int16_t>((v + kRound) - kRound);
    }
}

}  // namespace ds
