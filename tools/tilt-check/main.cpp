// Every float through the key tilt's log2 and power of ten in every form of the lanes (one
// voice, four lanes of this build, and the AVX2 and AVX-512 builds where the processor
// has them), against the forms that take their terms one after another, bit for bit (NaN
// as NaN). Also counts the lanes whose side-by-side terms lay too near a float's halfway
// point, which take the terms one after another instead.
//   velloro-tilt-check [--threads N] [--list N]   # --list prints the first N such values of each

#include "engine/VoiceGroupRenderer.h"
#include "tools/tilt-check/TiltForms.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using namespace velloro::tiltForms;

    bool same (float a, float b) { return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b)); }

    struct Tally
    {
        uint64_t checked = 0, differences = 0, nearHalfway = 0;
        uint32_t firstDifference = 0;
        std::vector<uint32_t> halfwayExamples;
    };

    // Whether the side-by-side terms of a value were too near a halfway point to be kept.
    bool octavesNearHalfway (float ratio)
    {
        using namespace kelvarine::log2exp2;
        if (! (ratio > 0.0f && ratio <= 3.40282347e38f))
            return false;
        const auto terms = log2Terms<double, long long> ((double) ratio);
        float rounded;
        return ! roundedWhereClear (log2Of (terms, log2SeriesSideBySide (terms.s2)), rounded);
    }

    bool powerNearHalfway (float x)
    {
        using namespace kelvarine::log2exp2;
        const auto terms = exp2Terms<double, long long> ((double) x * 3.32192809488736234787);
        float rounded;
        return ! roundedWhereClear (exp2PolynomialSideBySide (terms.f) * terms.scale, rounded);
    }

    using Expected = float (*) (float);
    using ScalarForm = float (*) (float);
    using FourForm = Float4 (*) (const Float4&);
    using WideForm = void (*) (const float*, float*);

    struct Function
    {
        const char* name;
        Expected expected;
        ScalarForm one;
        FourForm four;
        WideForm wide, widest;
        bool (*nearHalfway) (float);
    };

    // Blocks of sixteen consecutive floats.
    void checkRange (const Function& f, uint64_t from, uint64_t to, bool withWide, bool withWidest, size_t examples, Tally& tally)
    {
        for (uint64_t b = from; b < to; b += 16)
        {
            float x[16], expected[16], wide[16] {}, widest[16] {};
            for (int l = 0; l < 16; ++l)
            {
                x[l] = fromBits ((uint32_t) std::min (b + (uint64_t) l, to - 1));
                expected[l] = f.expected (x[l]);
            }
            float four[16];
            for (int at = 0; at < 16; at += 4)
            {
                const Float4 y = f.four (Float4 { x[at], x[at + 1], x[at + 2], x[at + 3] });
                for (int l = 0; l < 4; ++l)
                    four[at + l] = y[l];
            }
#if defined(__x86_64__)
            if (withWide)
                f.wide (x, wide);
            if (withWidest)
            {
                f.widest (x, widest);
                f.widest (x + 8, widest + 8);
            }
#else
            (void) withWide, (void) withWidest;
#endif
            for (int l = 0; l < 16; ++l)
            {
                bool ok = same (f.one (x[l]), expected[l]) && same (four[l], expected[l]);
                if (withWide)
                    ok = ok && same (wide[l], expected[l]);
                if (withWidest)
                    ok = ok && same (widest[l], expected[l]);
                ++tally.checked;
                if (! ok && tally.differences++ == 0)
                    tally.firstDifference = bitsOf (x[l]);
                if (f.nearHalfway (x[l]))
                {
                    ++tally.nearHalfway;
                    if (tally.halfwayExamples.size() < examples)
                        tally.halfwayExamples.push_back (bitsOf (x[l]));
                }
            }
        }
    }

    // Runs `work (from, to, thread)` over every 32-bit pattern in slices on every thread.
    void inParallel (int threads, const std::function<void (uint64_t, uint64_t, int)>& work)
    {
        constexpr uint64_t end = 1ull << 32, slice = 1ull << 20;
        std::atomic<uint64_t> next { 0 };
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&, t] {
                for (uint64_t from; (from = next.fetch_add (slice)) < end;)
                    work (from, std::min (end, from + slice), t);
            });
        for (auto& w : workers)
            w.join();
    }
}

int main (int argc, char** argv)
{
    int threads = (int) std::max (1u, std::thread::hardware_concurrency());
    size_t examples = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--list") == 0 && i + 1 < argc)
            examples = (size_t) std::max (0, std::atoi (argv[++i]));
        else
        {
            std::fprintf (stderr, "usage: velloro-tilt-check [--threads N] [--list N]\n");
            return 2;
        }
    }

    const auto vectors = VoiceGroupRenderer::widestVectors();
    const bool withWide = vectors != VoiceGroupRenderer::Vectors::bits128;
    const bool withWidest = vectors == VoiceGroupRenderer::Vectors::bits512;
#if defined(__x86_64__)
    const Function functions[] = {
        { "log2", octavesExpected, octavesOne, octavesFour, octavesWide, octavesWidest, octavesNearHalfway },
        { "power of ten", powerExpected, powerOne, powerFour, powerWide, powerWidest, powerNearHalfway },
    };
#else
    const Function functions[] = {
        { "log2", octavesExpected, octavesOne, octavesFour, nullptr, nullptr, octavesNearHalfway },
        { "power of ten", powerExpected, powerOne, powerFour, nullptr, nullptr, powerNearHalfway },
    };
#endif

    int status = 0;
    for (const auto& f : functions)
    {
        std::vector<Tally> tallies ((size_t) threads);
        inParallel (threads, [&] (uint64_t from, uint64_t to, int t) { checkRange (f, from, to, withWide, withWidest, examples, tallies[(size_t) t]); });
        Tally all;
        std::vector<uint32_t> halfway;
        for (const auto& t : tallies)
        {
            all.checked += t.checked;
            all.nearHalfway += t.nearHalfway;
            if (t.differences > 0 && all.differences == 0)
                all.firstDifference = t.firstDifference;
            all.differences += t.differences;
            halfway.insert (halfway.end(), t.halfwayExamples.begin(), t.halfwayExamples.end());
        }
        std::printf ("%s: %llu floats in every form (%s), %llu differences, %llu near a halfway point\n", f.name,
                     (unsigned long long) all.checked,
                     withWidest ? "one, four, AVX2 and AVX-512" : withWide ? "one, four and AVX2" : "one and four",
                     (unsigned long long) all.differences, (unsigned long long) all.nearHalfway);
        if (all.differences > 0)
        {
            std::printf ("  first difference at %.9g (0x%08x)\n", (double) fromBits (all.firstDifference), all.firstDifference);
            status = 1;
        }
        std::sort (halfway.begin(), halfway.end());
        for (size_t i = 0; i < std::min (examples, halfway.size()); ++i)
            std::printf ("  near a halfway point: %.9g (0x%08x)\n", (double) fromBits (halfway[i]), halfway[i]);
    }
    return status;
}
