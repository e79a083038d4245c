#pragma once

#include <cstdint>

// The C library's rand() sequence, computed here without the library's lock so the
// audio thread never waits on it. Every thread has its own stream, started as rand()
// starts (seed 1); all LFOs ticked on one thread share that stream, so two voices
// never walk alike.
namespace lfoRandom
{
    // Same numbers as rand() after srand(seed) (0 .. 2^31 - 1).
    int next() noexcept;
    void seed (unsigned int seed) noexcept;
}

// Random walk: moves linearly between random bounds at random speeds, then through a
// one-pole smoother with one sample of delay.
class hapticLFO
{
public:
    float tick() noexcept;

    // Sets the rate and the smoothing the owner would derive for it (44100 when not positive).
    void prepare (float newSampleRate) noexcept;

    float sampleRate = 48000.0f;
    float inverseRate = 1.0f / 48000.0f;
    float upStep = 0.1f, downStep = 0.1f;
    float baseSpeed = 0.5f;   // Hz
    float rateSpread = 1.5f;  // Hz
    float value = 0.0f;
    float upperBound = 1.0f, lowerBound = -1.0f;
    bool rising = true, wasRising = false;
    double output = 0.0;
    double smoothing = 2.0 * 3.14159265358979323846 * 1.5 / 48000.0;
    double lastDifference = 0.0;
};

// The voices' LFO, the display LFO and the shape display's LFO: a 256-point wavetable
// (sine, triangle, square, three staircases), the random walk, or a logistic-map
// source. Rates are set through the public fields (see setRate).
class LFO
{
public:
    explicit LFO (float sampleRate = 44100.0f);
    virtual ~LFO() = default;

    // Control 1..8 (off, sinus, triangle, square, random, fractosc, staircase,
    // stairdown, stairup): selects the shape and returns true. 0 or anything else
    // returns false and changes nothing; the owner then treats the LFO as off.
    bool setWaveformCtrl (int control) noexcept;

    float tick() noexcept
    {
        if (waveIndex > 9)
            return 0.0f;

        if (waveIndex == 5)
        {
            if (const auto a = 1.2f * random.tick(); a < -1.0f)
                return -1.0f;
            if (const auto b = 1.2f * random.tick(); b > 1.0f)
                return 1.0f;
            // The third draw is not tested by the pattern above; keep it in range too.
            const auto c = 1.2f * random.tick();
            return c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
        }

        if (waveIndex == 6)
        {
            if (const auto a = 2.0f * fractalStep() - 1.0f; a < -1.0f)
                return -1.0f;
            if (const auto b = 2.0f * fractalStep() - 1.0f; b > 1.0f)
                return 1.0f;
            return 2.0f * fractalStep() - 1.0f;
        }

        return tableTick();
    }

    // One step of the table's shapes.
    float tableTick() noexcept
    {
        const auto i = phase >> 24;
        const auto f = tableFraction ((float) (phase & 0xFFFFFFu));
        phase += phaseIncrement;
        return between (table[i], table[i + 1], f);
    }

    // The table's shapes (every shape but the random walk, the logistic map and off), read
    // between two entries at a phase's 24 fraction bits: for one LFO or for lanes of them.
    bool readsTable() const noexcept { return ! (waveIndex > 9 || waveIndex == 5 || waveIndex == 6); }
    // (Forced inline: the lanes' copies for wider instruction sets must take them in, even
    // unoptimised, rather than call a copy built for the baseline.)
    template <typename F>
    __attribute__ ((always_inline)) static inline F tableFraction (const F& fractionBits) noexcept
    {
        return fractionBits * (1.0f / 16777216.0f);
    }
    template <typename F>
    __attribute__ ((always_inline)) static inline F between (const F& below, const F& above, const F& f) noexcept
    {
        return (1.0f - f) * below + f * above;
    }

    // `count` values of tick(), each through the slew limiter where the shape uses it
    // (the owner's chain): the shape is chosen once for the run.
    void tickWithSlew (float* out, int count) noexcept
    {
        if (! readsTable())
        {
            for (int j = 0; j < count; ++j)
                out[j] = tick();
        }
        else
        {
            for (int j = 0; j < count; ++j)
                out[j] = tableTick();
        }
        slewAll (out, count);
    }

    // The slew limiter over `count` values, where the shape uses it.
    void slewAll (float* out, int count) noexcept
    {
        if (usesSlew())
            for (int j = 0; j < count; ++j)
                out[j] = slew (out[j]);
    }

    // All rate fields for a rate in Hz.
    void setRate (float hz) noexcept;

    // Sample rate of the LFO, its random walk, fractal source and slew limiter; the slew
    // limiter starts at slope 0.01 and 1 Hz (44100 when not positive).
    void prepare (float newSampleRate) noexcept;

    // Restart at a note: the cycle from its start; the random walk continues.
    void restart() noexcept
    {
        phase = 0;
        fractalR = 3.9394622f;
    }

    // The random walk draws from the thread's one stream, so its voices must tick in turn.
    bool usesRandomStream() const noexcept { return waveIndex == 5; }

    // Slew limiter used after tick() for the square, random, fractal and stepped shapes.
    bool usesSlew() const noexcept { return waveIndex == 3 || (waveIndex >= 5 && waveIndex <= 9); }

    // Slope in seconds for a full unit step at `rateHz`; only while the rate is positive.
    void setSlope (float newSlope) noexcept;

    float slew (float target) noexcept
    {
        if (! slewOn)
            return target;
        auto d = target - slewValue;
        d = d > slewStep ? slewStep : (d < -slewStep ? -slewStep : d);
        slewValue += d;
        return slewValue;
    }

    //==============================================================================
    float sampleRate;
    uint32_t phase = 0;              // 8 integer bits (table index), 24 fraction bits
    uint32_t phaseIncrement;
    float rateHz = 1.0f;
    bool rateValid = false;
    float periodSeconds = 0.01f;
    float table[257];                // 256 entries and a guard for the interpolation

    hapticLFO random;

    float fractalR = 3.9394622f;
    float fractalY = 0.5f;
    float fractalRate = 0.5f;
    int64_t fractalPeriod = 88200;
    float fractalSampleRate = 44100.0f;
    int64_t fractalCounter = 0;

    float slewValue = 0.0f;
    float slope = 1.0f;
    float slewRate = 1.0f;
    float slewSampleRate = 44100.0f;
    float slewStep = 0.0f;
    bool slewOn = false;

    int32_t waveIndex = 1;           // 0 triangle, 1 sine, 3 square, 5 random, 6 fractal, 7-9 stairs

    static uint32_t phaseIncrementFor (float hz, float sampleRate) noexcept;

private:
    float fractalStep() noexcept
    {
        if (fractalCounter == 0)
            fractalY = fractalR * fractalY * (1.0f - fractalY);
        if (fractalCounter++ >= fractalPeriod)
            fractalCounter = 0;
        return fractalY;
    }

    void fillTable (int index) noexcept;
};
