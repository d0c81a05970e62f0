#include "synth.h"

#include <algorithm>
#include <cmath>

namespace bank {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// A small xorshift generator: the same seed gives the same sound on every build.
class Noise {
  public:
    explicit Noise(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in -1..1.
    double White() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    // Uniform in lo..hi.
    double Range(double lo, double hi) { return lo + (hi - lo) * (White() + 1.0) * 0.5; }

  private:
    std::uint64_t state_;
};

class OnePoleLowPass {
  public:
    double Run(double x, double cutoff, double rate) {
        double a = 1.0 - std::exp(-kTwoPi * cutoff / rate);
        y_ += a * (x - y_);
        return y_;
    }

  private:
    double y_ = 0;
};

// The classic two-pole sections (low pass, high pass, band pass with 0 dB peak).
class Biquad {
  public:
    enum class Kind { LowPass, HighPass, BandPass };
    void Set(Kind kind, double freq, double q, double rate) {
        freq = std::clamp(freq, 10.0, rate * 0.45);
        double w = kTwoPi * freq / rate;
        double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double a0 = 1.0 + alpha;
        switch (kind) {
            case Kind::LowPass:
                b0_ = (1.0 - cw) / 2.0, b1_ = 1.0 - cw, b2_ = (1.0 - cw) / 2.0;
                break;
            case Kind::HighPass:
                b0_ = (1.0 + cw) / 2.0, b1_ = -(1.0 + cw), b2_ = (1.0 + cw) / 2.0;
                break;
            case Kind::BandPass:
                b0_ = alpha, b1_ = 0.0, b2_ = -alpha;
                break;
        }
        b0_ /= a0, b1_ /= a0, b2_ /= a0;
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double Run(double x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

  private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double Decay(double t, double tau) { return t < 0 ? 0.0 : std::exp(-t / tau); }

// Rises over `attack` seconds, then decays with time constant tau.
double Strike(double t, double attack, double tau) {
    if (t < 0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// A smooth bump from 0 to 1 and back over [start, start + length].
double Swell(double t, double start, double length) {
    double u = (t - start) / length;
    if (u <= 0 || u >= 1) return 0.0;
    double s = std::sin(kPi * u);
    return s * s;
}

// A raised-cosine edge: 0 at t = 0, 1 from t = length on, with no corner at either end.
double Edge(double t, double length) {
    if (t <= 0) return 0.0;
    if (t >= length) return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * t / length);
}

// Exponential glide from f0 to f1 over `time` seconds, then holds f1.
double Glide(double t, double f0, double f1, double time) {
    double u = std::clamp(t / time, 0.0, 1.0);
    return f0 * std::pow(f1 / f0, u);
}

// Short fades keep every sound but the looping engine free of clicks at its ends.
void Fade(Signal& s, double rate, double in, double out) {
    std::size_t n = s.size();
    auto fi = static_cast<std::size_t>(in * rate), fo = static_cast<std::size_t>(out * rate);
    for (std::size_t i = 0; i < std::min(fi, n); ++i) s[i] *= static_cast<float>(i) / fi;
    for (std::size_t i = 0; i < std::min(fo, n); ++i) s[n - 1 - i] *= static_cast<float>(i) / fo;
}

void Normalize(Signal& s, double peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    auto g = static_cast<float>(peak / m);
    for (float& v : s) v *= g;
}

// Brings both channels to one peak, keeping their balance.
void NormalizeStereo(Rendered& r, double peak) {
    float m = 0;
    for (float v : r.left) m = std::max(m, std::fabs(v));
    for (float v : r.right) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    auto g = static_cast<float>(peak / m);
    for (float& v : r.left) v *= g;
    for (float& v : r.right) v *= g;
}

Rendered Mono(Signal s) { return {std::move(s), {}}; }

// The smallest of v[i - reach .. i + reach] at each i.
std::vector<double> SlidingMin(const std::vector<double>& v, std::size_t reach) {
    const std::size_t n = v.size();
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t lo = i > reach ? i - reach : 0, hi = std::min(n, i + reach + 1);
        out[i] = *std::min_element(v.begin() + static_cast<std::ptrdiff_t>(lo),
                                   v.begin() + static_cast<std::ptrdiff_t>(hi));
    }
    return out;
}

// A recipe's end: brought to its peak (both channels to one, keeping their balance), then
// faded in and out over the given seconds.
Rendered Finish(Signal s, double rate, double peak, double in, double out) {
    Normalize(s, peak);
    Fade(s, rate, in, out);
    return Mono(std::move(s));
}

Rendered Finish(Rendered r, double rate, double peak, double in, double out) {
    NormalizeStereo(r, peak);
    Fade(r.left, rate, in, out);
    Fade(r.right, rate, in, out);
    return r;
}

// One percussive shot (gun or machine gun): a crack, a thump and a short body of noise.
struct Shot {
    Biquad crackFilter, bodyFilter;
    double phase = 0;
    Shot(double rate) {
        crackFilter.Set(Biquad::Kind::HighPass, 1800, 0.7, rate);
        bodyFilter.Set(Biquad::Kind::LowPass, 900, 0.7, rate);
    }
    double Run(double t, double rate, double white, double thumpHz, double scale) {
        if (t < 0) return 0.0;
        double crack = crackFilter.Run(white) * Decay(t, 0.004 * scale);
        double f = Glide(t, thumpHz * 1.8, thumpHz, 0.05 * scale);
        phase += kTwoPi * f / rate;
        double thump = std::sin(phase) * Strike(t, 0.002, 0.05 * scale);
        double body = bodyFilter.Run(white) * Strike(t, 0.001, 0.07 * scale);
        return 1.2 * crack + 0.8 * thump + 1.0 * body;
    }
};

}  // namespace

void Limit(Rendered& r, double ceiling, double rate) {
    const std::size_t n = r.left.size();
    std::vector<double> need(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        double peak = std::fabs(r.left[i]);
        if (!r.right.empty()) peak = std::max(peak, static_cast<double>(std::fabs(r.right[i])));
        if (peak > ceiling) need[i] = ceiling / peak;
    }
    // Every sample within `reach` of a peak takes at most the peak's gain; the average of
    // those minima over the same reach is a smooth fall that is still at most that gain.
    const auto reach = static_cast<std::size_t>(0.003 * rate);
    const std::vector<double> held = SlidingMin(need, reach);
    std::vector<double> gain(n);
    double sum = 0;
    std::size_t count = 0, lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (; hi < std::min(n, i + reach + 1); ++hi, ++count) sum += held[hi];
        for (; lo + reach < i; ++lo, --count) sum -= held[lo];
        gain[i] = sum / static_cast<double>(count);
    }
    const double release = 1.0 - std::exp(-1.0 / (0.1 * rate));
    double g = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        g = std::min(gain[i], g + (1.0 - g) * release);
        r.left[i] = static_cast<float>(r.left[i] * g);
        if (!r.right.empty()) r.right[i] = static_cast<float>(r.right[i] * g);
    }
}

void Squash(Rendered& r, double ceiling, double drive, double rate) {
    // A soft knee reaches tanh(2) of its ceiling where the limiter leaves the peaks.
    const double knee = ceiling / std::tanh(2.0);
    for (float& v : r.left) v = static_cast<float>(v * drive);
    for (float& v : r.right) v = static_cast<float>(v * drive);
    Limit(r, 2.0 * knee, rate);
    for (float& v : r.left) v = static_cast<float>(knee * std::tanh(v / knee));
    for (float& v : r.right) v = static_cast<float>(knee * std::tanh(v / knee));
}

// Sound 0: a mine leaves its launcher: a hollow thunk and a rising whoosh of water.
Rendered MineLaunch(std::size_t frames, double rate) {
    Noise noise(1);
    Signal s(frames);
    Biquad whoosh;
    OnePoleLowPass click;
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double white = noise.White();
        phase += kTwoPi * Glide(t, 170, 55, 0.09) / rate;
        double thunk = std::sin(phase) * Strike(t, 0.003, 0.07);
        double knock = click.Run(white, 1500, rate) * Decay(t, 0.006);
        whoosh.Set(Biquad::Kind::BandPass, Glide(t, 250, 1600, 0.6), 1.4, rate);
        double air = whoosh.Run(white) * Swell(t, 0.02, 0.74) * 1.6;
        s[i] = static_cast<float>(thunk + 2.0 * knock + air);
    }
    return Finish(std::move(s), rate, 0.9, 0.001, 0.03);
}

// Sound 1: the ship blows up: a crack, a roaring fireball closing down to a long rumble,
// and debris crackling in both channels.
Rendered BigExplosion(std::size_t frames, double rate) {
    Noise noise(2);
    Rendered r{Signal(frames), Signal(frames)};
    Biquad bodyL, bodyR, rumbleL, rumbleR;
    double phase = 0;
    double debrisL = 0, debrisR = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double common = noise.White();
        double ownL = noise.White(), ownR = noise.White();
        double wl = 0.7 * common + 0.3 * ownL, wr = 0.7 * common + 0.3 * ownR;
        double cutoff = 150 + 3500 * Decay(t, 0.35);
        bodyL.Set(Biquad::Kind::LowPass, cutoff, 0.8, rate);
        bodyR.Set(Biquad::Kind::LowPass, cutoff * 0.93, 0.8, rate);
        rumbleL.Set(Biquad::Kind::LowPass, 90, 0.9, rate);
        rumbleR.Set(Biquad::Kind::LowPass, 85, 0.9, rate);
        double crack = common * Decay(t, 0.012);
        double bodyEnv = Strike(t, 0.006, 0.6);
        phase += kTwoPi * Glide(t, 55, 28, 0.8) / rate;
        double sub = std::sin(phase) * Strike(t, 0.01, 0.5);
        // Debris: rare clicks that thin out as the blast dies.
        double density = 0.004 * Decay(t, 0.6);
        if ((noise.White() + 1) * 0.5 < density) debrisL = noise.Range(0.3, 0.8);
        if ((noise.White() + 1) * 0.5 < density) debrisR = noise.Range(0.3, 0.8);
        debrisL *= 0.993, debrisR *= 0.993;
        double l = crack + 1.3 * bodyL.Run(wl) * bodyEnv + 4.0 * rumbleL.Run(wl) * Decay(t, 1.0) +
                   0.6 * sub + debrisL * ownL;
        double rr = crack + 1.3 * bodyR.Run(wr) * bodyEnv + 4.0 * rumbleR.Run(wr) * Decay(t, 1.0) +
                    0.6 * sub + debrisR * ownR;
        r.left[i] = static_cast<float>(l);
        r.right[i] = static_cast<float>(rr);
    }
    // Below full scale: the ship's hit and the submarine's blast come with it.
    return Finish(std::move(r), rate, 0.8, 0.001, 0.15);
}

// Sound 2: a sonar ping with its echo returning off the sea floor, over faint water hiss.
Rendered SonarPing(std::size_t frames, double rate) {
    Noise noise(3);
    Signal s(frames);
    Biquad hiss, echoTone;
    hiss.Set(Biquad::Kind::LowPass, 500, 0.7, rate);
    echoTone.Set(Biquad::Kind::LowPass, 1600, 0.7, rate);
    auto ping = [](double t) {
        if (t < 0) return 0.0;
        double f = Glide(t, 1230, 1200, 0.3);
        double env = Strike(t, 0.004, 0.32);
        return env * (std::sin(kTwoPi * f * t) + 0.15 * std::sin(2 * kTwoPi * f * t));
    };
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double echo = 0.32 * ping(t - 0.95) + 0.12 * ping(t - 1.7);
        // A short room of its own: two near reflections thicken the ping.
        double direct = ping(t) + 0.25 * ping(t - 0.031) + 0.15 * ping(t - 0.067);
        s[i] = static_cast<float>(direct + echoTone.Run(echo) + 0.05 * hiss.Run(noise.White()));
    }
    return Finish(std::move(s), rate, 0.9, 0.001, 0.25);
}

// Sound 3: a 105 mm gun: a sharp report, its boom, and the echo rolling back over the sea.
Rendered GunReport(std::size_t frames, double rate) {
    Noise noise(4);
    Rendered r{Signal(frames), Signal(frames)};
    Shot shotL(rate), shotR(rate), echoL(rate), echoR(rate);
    Biquad tailL, tailR;
    tailL.Set(Biquad::Kind::LowPass, 420, 0.7, rate);
    tailR.Set(Biquad::Kind::LowPass, 380, 0.7, rate);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double c = noise.White(), a = noise.White(), b = noise.White();
        phase += kTwoPi * Glide(t, 80, 38, 0.25) / rate;
        double boom = std::sin(phase) * Strike(t, 0.002, 0.18);
        double tail = Strike(t - 0.08, 0.1, 0.35);
        double l = shotL.Run(t, rate, 0.8 * c + 0.2 * a, 60, 2.5) + 0.9 * boom +
                   2.2 * tailL.Run(a) * tail + 0.35 * echoL.Run(t - 0.42, rate, a, 50, 3.0);
        double rr = shotR.Run(t, rate, 0.8 * c + 0.2 * b, 60, 2.5) + 0.9 * boom +
                    2.2 * tailR.Run(b) * tail + 0.3 * echoR.Run(t - 0.47, rate, b, 50, 3.0);
        r.left[i] = static_cast<float>(l);
        r.right[i] = static_cast<float>(rr);
    }
    return Finish(std::move(r), rate, 0.92, 0.0005, 0.1);
}

// Sound 4: three quacks from two ducks, one on each side.
Rendered Ducks(std::size_t frames, double rate) {
    Noise noise(5);
    Rendered r{Signal(frames), Signal(frames)};
    struct Quack {
        double start, length, pitch, left, right;
    };
    const Quack quacks[] = {
        {0.00, 0.13, 230, 0.9, 0.35}, {0.16, 0.12, 275, 0.3, 0.9}, {0.31, 0.15, 220, 0.85, 0.4}};
    for (const Quack& q : quacks) {
        Biquad nasal, bright, body;
        nasal.Set(Biquad::Kind::BandPass, 1050, 3.5, rate);
        bright.Set(Biquad::Kind::BandPass, 2300, 5.0, rate);
        body.Set(Biquad::Kind::BandPass, 520, 2.0, rate);
        double phase = 0;
        auto begin = static_cast<std::size_t>(q.start * rate);
        auto end = std::min(frames, static_cast<std::size_t>((q.start + q.length) * rate));
        for (std::size_t i = begin; i < end; ++i) {
            double t = i / rate - q.start;
            double u = t / q.length;
            // The pitch jumps up and sags: the duck's "kwa".
            double f = q.pitch * (1.0 + 0.25 * std::sin(kPi * std::min(u * 1.6, 1.0)) - 0.2 * u);
            phase += f / rate;
            phase -= std::floor(phase);
            double saw = 2.0 * phase - 1.0 + 0.1 * noise.White();
            double env = std::min(t / 0.012, 1.0) * std::pow(1.0 - u, 0.6);
            double v = (2.0 * nasal.Run(saw) + 1.2 * bright.Run(saw) + 0.8 * body.Run(saw)) * env;
            r.left[i] += static_cast<float>(v * q.left);
            r.right[i] += static_cast<float>(v * q.right);
        }
    }
    return Finish(std::move(r), rate, 0.9, 0.002, 0.02);
}

// Sound 5: surf: two waves roll in and wash back, with foam hissing on their crests.
Rendered Surf(std::size_t frames, double rate) {
    Noise noise(6);
    Signal s(frames);
    Biquad wash, foam;
    OnePoleLowPass pinkish;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double w = noise.White();
        double waves = 0.25 + Swell(t, -0.3, 1.5) + 0.85 * Swell(t, 1.0, 1.7);
        wash.Set(Biquad::Kind::LowPass, 350 + 1400 * waves, 0.6, rate);
        foam.Set(Biquad::Kind::HighPass, 2500, 0.7, rate);
        double crest = std::pow(Swell(t, -0.1, 1.1) + 0.9 * Swell(t, 1.25, 1.2), 2.0);
        double low = pinkish.Run(w, 120, rate);
        s[i] =
            static_cast<float>(wash.Run(w) * waves + 0.4 * foam.Run(w) * crest + 3.0 * low * waves);
    }
    return Finish(std::move(s), rate, 0.75, 0.15, 0.3);
}

// Sound 6: a submarine bursts under water: a muffled blast, then air bubbling up.
Rendered SubmarineBlast(std::size_t frames, double rate) {
    Noise noise(7);
    Signal s(frames);
    Biquad blast, rumble;
    double phase = 0;
    struct Bubble {
        double start, length, freq, amp;
    };
    std::vector<Bubble> bubbles;
    for (int k = 0; k < 55; ++k) {
        double start = 0.25 + 2.1 * std::pow((noise.White() + 1) * 0.5, 1.4);
        bubbles.push_back({start, noise.Range(0.015, 0.05), noise.Range(280, 950),
                           noise.Range(0.15, 0.45) * Decay(start - 0.25, 1.2)});
    }
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double w = noise.White();
        blast.Set(Biquad::Kind::LowPass, 120 + 700 * Decay(t, 0.25), 0.8, rate);
        rumble.Set(Biquad::Kind::LowPass, 70, 0.9, rate);
        phase += kTwoPi * Glide(t, 60, 32, 0.7) / rate;
        double v = 1.6 * blast.Run(w) * Strike(t, 0.008, 0.5) +
                   3.5 * rumble.Run(w) * Decay(t, 1.1) +
                   0.7 * std::sin(phase) * Strike(t, 0.01, 0.45);
        for (const Bubble& b : bubbles) {
            double u = t - b.start;
            if (u < 0 || u > b.length) continue;
            // A bubble's pitch rises as it shrinks toward the surface.
            double f = b.freq * (1.0 + 0.6 * u / b.length);
            v += b.amp * std::sin(kTwoPi * f * u) * std::sin(kPi * u / b.length);
        }
        s[i] = static_cast<float>(v);
    }
    return Finish(std::move(s), rate, 0.9, 0.002, 0.2);
}

// Sound 7: the new-game tune: thirteen beats at 120 a minute in C major, a square-ish lead
// over an oom-pah bass and a ticking hat, ending on a ringing high C.
Rendered NewGameTune(std::size_t frames, double rate) {
    Noise noise(8);
    Signal s(frames, 0.0f);
    auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    struct Note {
        int midi;
        double beats;
    };
    // G4 C5 E5 G5 | E5 G5 C6 | A5 F5 D5 F5 | G5 B4 D5 | E5 C5 G4 E5 | D5 G5 B5 D6 | C6
    const Note melody[] = {{67, .5}, {72, .5}, {76, .5}, {79, .5}, {76, .5}, {79, .5},
                           {84, 1},  {81, .5}, {77, .5}, {74, .5}, {77, .5}, {79, .5},
                           {71, .5}, {74, 1},  {76, .5}, {72, .5}, {67, .5}, {76, .5},
                           {74, .5}, {79, .5}, {83, .5}, {86, .5}, {84, 1}};
    const int bassRoots[] = {48, 48, 41, 43, 48, 43, 48};  // one per two beats
    const double beat = 0.5;
    // Band-limited voices: sums of harmonics below 9 kHz.
    auto lead = [&](double f, double t) {
        double v = 0;
        for (int h = 1; h * f < 9000 && h <= 15; h += 2) v += std::sin(kTwoPi * h * f * t) / h;
        return v + 0.3 * std::sin(kTwoPi * 2 * f * t);
    };
    auto bass = [&](double f, double t) {
        double v = 0;
        for (int h = 1; h <= 9; h += 2) v += std::sin(kTwoPi * h * f * t) / (h * h);
        return v;
    };
    double at = 0;
    for (const Note& n : melody) {
        bool last = &n == &melody[std::size(melody) - 1];
        double length = n.beats * beat;
        double ring = last ? 6.5 - at : length;  // the last note rings to the end
        auto begin = static_cast<std::size_t>(at * rate);
        auto end = std::min(frames, static_cast<std::size_t>((at + ring) * rate));
        double f = hz(n.midi);
        for (std::size_t i = begin; i < end; ++i) {
            double t = i / rate - at;
            // Each note swells in over 15 ms and dies away over its last 40 ms: no clicks at
            // the joins.
            double env = Edge(t, 0.015) * (0.65 + 0.35 * Decay(t, 0.06));
            if (last)
                env *= Decay(t, 0.5);
            else
                env *= Edge(length - t, 0.04);
            double vib = 1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(t / 0.15, 1.0);
            s[i] += static_cast<float>(0.45 * env * lead(f * vib, t));
        }
        at += length;
    }
    for (int bar = 0; bar < 7; ++bar) {
        for (int k = 0; k < 4 && (bar < 6 || k == 0); ++k) {
            // Root on the beat, fifth on the off-beat; the last bar holds its root.
            int midi = bassRoots[bar] + (k % 2 ? 7 : 0);
            double start = (bar * 4 + k) * beat / 2;
            double length = bar == 6 ? 0.9 : 0.2;
            auto begin = static_cast<std::size_t>(start * rate);
            auto end = std::min(frames, static_cast<std::size_t>((start + length) * rate));
            for (std::size_t i = begin; i < end; ++i) {
                double t = i / rate - start;
                double env =
                    Edge(t, 0.01) * Decay(t, bar == 6 ? 0.4 : 0.12) * Edge(length - t, 0.03);
                s[i] += static_cast<float>(0.5 * env * bass(hz(midi), t));
            }
        }
    }
    Biquad hat;
    hat.Set(Biquad::Kind::HighPass, 6000, 0.7, rate);
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double inBeat = std::fmod(t, beat / 2);
        double h = hat.Run(noise.White());
        if (t < 6.0)
            s[i] += static_cast<float>(0.12 * h * Edge(inBeat, 0.002) * Decay(inBeat, 0.015));
    }
    return Finish(std::move(s), rate, 0.9, 0.002, 0.05);
}

// Sound 8: the ship is hit: a heavy metallic clang over a dull thud.
Rendered Hit(std::size_t frames, double rate) {
    Noise noise(9);
    Signal s(frames);
    struct Partial {
        double freq, amp, tau;
    };
    const Partial partials[] = {{318, 1.0, 0.32}, {742, 0.7, 0.22},  {1215, 0.55, 0.15},
                                {1838, 0.4, 0.1}, {2517, 0.3, 0.07}, {3310, 0.2, 0.05}};
    Biquad knock;
    knock.Set(Biquad::Kind::LowPass, 1200, 0.7, rate);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double v = 0;
        for (const Partial& p : partials)
            v += p.amp * std::sin(kTwoPi * p.freq * t * (1.0 - 0.01 * Decay(t, 0.05))) *
                 Strike(t, 0.001, p.tau);
        phase += kTwoPi * Glide(t, 130, 70, 0.08) / rate;
        v += 1.4 * std::sin(phase) * Strike(t, 0.002, 0.08);
        v += 2.0 * knock.Run(noise.White()) * Decay(t, 0.02);
        s[i] = static_cast<float>(v);
    }
    return Finish(std::move(s), rate, 0.9, 0.0005, 0.1);
}

// Sound 9: a machine-gun burst of eight rounds, then the echo dying away.
Rendered MachineGun(std::size_t frames, double rate) {
    Noise noise(10);
    Rendered r{Signal(frames), Signal(frames)};
    Biquad tailL, tailR;
    tailL.Set(Biquad::Kind::BandPass, 700, 0.8, rate);
    tailR.Set(Biquad::Kind::BandPass, 640, 0.8, rate);
    std::vector<double> starts, gains, pans;
    for (int k = 0; k < 8; ++k) {
        starts.push_back(k * 0.092 + noise.Range(0.0, 0.006));
        gains.push_back(noise.Range(0.85, 1.0));
        pans.push_back(noise.Range(-0.15, 0.15));
    }
    std::vector<Shot> shots;
    for (int k = 0; k < 8; ++k) shots.emplace_back(rate);
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double w = noise.White(), a = noise.White(), b = noise.White();
        double l = 0, rr = 0;
        for (int k = 0; k < 8; ++k) {
            double u = t - starts[k];
            if (u < 0 || u > 0.4) continue;
            double v = gains[k] * shots[k].Run(u, rate, w, 95, 0.8);
            l += v * (1.0 - pans[k]);
            rr += v * (1.0 + pans[k]);
        }
        // The reverberant tail grows with the burst and dies after its last round.
        double tail = std::min(t / 0.7, 1.0) * (t < 0.75 ? 1.0 : Decay(t - 0.75, 0.22));
        l += 0.5 * tailL.Run(a) * tail;
        rr += 0.5 * tailR.Run(b) * tail;
        r.left[i] = static_cast<float>(l);
        r.right[i] = static_cast<float>(rr);
    }
    return Finish(std::move(r), rate, 0.92, 0.0005, 0.1);
}

// Sound 10: the man's cry: a voiced "aah" that breaks upward and falls away.
Rendered Cry(std::size_t frames, double rate) {
    Noise noise(11);
    Signal s(frames);
    Biquad f1, f2, f3;
    f1.Set(Biquad::Kind::BandPass, 780, 4.0, rate);
    f2.Set(Biquad::Kind::BandPass, 1180, 5.0, rate);
    f3.Set(Biquad::Kind::BandPass, 2700, 6.0, rate);
    double phase = 0;
    const double length = frames / rate;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double pitch =
            t < 0.09 ? Glide(t, 470, 620, 0.09) : Glide(t - 0.09, 620, 260, length - 0.09);
        pitch *= 1.0 + 0.03 * std::sin(kTwoPi * 6.0 * t);
        phase += pitch / rate;
        phase -= std::floor(phase);
        // A glottal pulse: a sharp rise and a slower fall each period.
        double glottal = phase < 0.4 ? std::sin(kPi * phase / 0.4) : 0.0;
        double src = glottal - 0.25 + 0.15 * noise.White();
        double env = std::min(t / 0.03, 1.0) * std::clamp((length - t) / 0.3, 0.0, 1.0);
        s[i] =
            static_cast<float>(env * (1.0 * f1.Run(src) + 0.7 * f2.Run(src) + 0.25 * f3.Run(src)));
    }
    return Finish(std::move(s), rate, 0.9, 0.002, 0.02);
}

// Sound 11: the plane's propeller engine. Every part of it repeats a whole number of times
// in the sound's length, so that played again and again it joins without a seam.
Rendered EngineLoop(std::size_t frames, double rate) {
    Noise noise(12);
    Signal s(frames, 0.0f);
    const double unit = rate / frames;  // the lowest frequency that fits the loop exactly
    const int fundamental = 80;         // 29.1 Hz: the firing of the cylinders
    const int beat = 11;                // 4 Hz: the propeller's slow throb
    for (int h = 1; h <= 60; ++h) {
        double f = h * fundamental * unit;
        if (f > rate * 0.4) break;
        double amp = std::pow(h, -0.85) * (h == 4 ? 1.8 : 1.0) * (h == 8 ? 1.3 : 1.0);
        double ph = kTwoPi * (noise.White() + 1) * 0.5;
        for (std::size_t i = 0; i < frames; ++i)
            s[i] += static_cast<float>(amp * std::sin(kTwoPi * h * fundamental * i / frames + ph));
    }
    // Rough exhaust noise: filtered circularly (two passes, the second kept) so that it too
    // has no seam.
    Signal grit(frames);
    for (auto& g : grit) g = static_cast<float>(noise.White());
    Biquad lp;
    lp.Set(Biquad::Kind::LowPass, 700, 0.7, rate);
    Signal rough(frames);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < frames; ++i) rough[i] = static_cast<float>(lp.Run(grit[i]));
    for (std::size_t i = 0; i < frames; ++i) {
        double throb = 1.0 + 0.22 * std::sin(kTwoPi * beat * static_cast<double>(i) / frames);
        double pulse = 0.6 + 0.4 * std::sin(kTwoPi * fundamental * static_cast<double>(i) / frames);
        s[i] = static_cast<float>(throb * (s[i] + 2.5 * rough[i] * pulse));
    }
    Normalize(s, 0.85);
    return Mono(std::move(s));
}

// Sound 12: a depth charge goes off deep down: a pressure thump and a long, low boom, with
// the water column rushing up a moment later.
Rendered DepthCharge(std::size_t frames, double rate) {
    Noise noise(13);
    Signal s(frames);
    Biquad boom, rumble, rush;
    rush.Set(Biquad::Kind::BandPass, 1300, 0.9, rate);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = i / rate;
        double w = noise.White();
        boom.Set(Biquad::Kind::LowPass, 60 + 400 * Decay(t, 0.15), 0.9, rate);
        rumble.Set(Biquad::Kind::LowPass, 55, 1.0, rate);
        phase += kTwoPi * Glide(t, 62, 26, 0.6) / rate;
        double v = 1.1 * std::sin(phase) * Strike(t, 0.008, 0.55) +
                   2.2 * boom.Run(w) * Strike(t, 0.004, 0.35) +
                   4.5 * rumble.Run(w) * Strike(t, 0.05, 0.9) +
                   0.25 * rush.Run(w) * Swell(t, 0.25, 1.4);
        s[i] = static_cast<float>(v);
    }
    // Below full scale: the submarine's blast comes with it.
    return Finish(std::move(s), rate, 0.8, 0.001, 0.25);
}

}  // namespace bank
