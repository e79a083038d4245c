// Every float from 0 up to the vectors' range, and its negation, through every vector
// form of the oscillator's cosine, against the library's cosf bit for bit. Needs a
// processor with AVX2 and fused multiply-adds (the library's fma gives the same bits but
// would take hours); with AVX-512 it also checks the form with 512-bit doubles.
//   velloro-cosine-check [--threads N]
// With --measure, writes engine/CosineLibraryError.h instead: where the library's cosf
// lies before it rounds, as a curve of the reduced argument and a spread around it.
//   velloro-cosine-check --measure > engine/CosineLibraryError.h

#include "engine/VoiceGroupRenderer.h"
#include "tools/cosine-check/CosineForms.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{
    using namespace velloro::cosineForms;

    // Runs `work (from, to, thread)` over [0, end) in slices on every thread.
    void inParallel (uint32_t end, int threads, const std::function<void (uint32_t, uint32_t, int)>& work)
    {
        const uint32_t slice = 1u << 20;
        std::atomic<uint32_t> next { 0 };
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&, t] {
                for (uint32_t from; (from = next.fetch_add (slice)) < end;)
                    work (from, std::min (end, from + slice), t);
            });
        for (auto& w : workers)
            w.join();
    }

    struct Tally
    {
        uint64_t checked = 0, differences = 0, askedLibrary = 0;
        uint32_t firstDifference = 0;
    };

    // Blocks of eight consecutive floats, with mixed signs and then the other way round.
    void checkRange (uint32_t from, uint32_t to, bool withWidest, Tally& tally)
    {
        for (uint32_t b = from; b < to; b += 8)
            for (int flip = 0; flip < 2; ++flip)
            {
                float x[8], y8[8] {}, y8full[8] {};
                for (int l = 0; l < 8; ++l)
                {
                    const float v = fromBits (std::min (b + (uint32_t) l, to - 1));
                    x[l] = (((l * 5) & 4) != 0) != (flip != 0) ? -v : v;
                }
                const Float4 xlo { x[0], x[1], x[2], x[3] }, xhi { x[4], x[5], x[6], x[7] };
                const Float4 ylo = narrow (xlo), yhi = narrow (xhi);
                wide (x, y8);
                if (withWidest)
                    widest (x, y8full);
                const Int4 settledLo = settledInFour (xlo), settledHi = settledInFour (xhi);

                for (int l = 0; l < 8; ++l)
                {
                    const uint32_t expected = bitsOf (std::cos (x[l]));
                    bool same = bitsOf (l < 4 ? ylo[l] : yhi[l - 4]) == expected && bitsOf (y8[l]) == expected;
                    if (withWidest)
                        same = same && bitsOf (y8full[l]) == expected;
                    ++tally.checked;
                    if ((l < 4 ? settledLo[l] : settledHi[l - 4]) == 0)
                        ++tally.askedLibrary;
                    if (! same && tally.differences++ == 0)
                        tally.firstDifference = bitsOf (x[l]);
                }
            }
    }

    int check (int threads)
    {
        const auto vectors = VoiceGroupRenderer::widestVectors();
        if (vectors == VoiceGroupRenderer::Vectors::bits128)
        {
            std::printf ("this processor has no AVX2 with fused multiply-adds: not checked\n");
            return 77;
        }
        const bool withWidest = vectors == VoiceGroupRenderer::Vectors::bits512;
        std::vector<Tally> tallies ((size_t) threads);
        inParallel (bitsOf (kelvarine::cosine::largestReduced), threads,
                    [&] (uint32_t from, uint32_t to, int t) { checkRange (from, to, withWidest, tallies[(size_t) t]); });

        Tally all;
        for (const auto& t : tallies)
        {
            all.checked += t.checked;
            all.askedLibrary += t.askedLibrary;
            if (t.differences > 0 && all.differences == 0)
                all.firstDifference = t.firstDifference;
            all.differences += t.differences;
        }

        // The share asked of the library among arguments the oscillator uses.
        uint64_t typicalAsked = 0, typical = 0;
        for (uint32_t b = bitsOf (1.0f); b < bitsOf (64.0f); b += 4 * 61)
        {
            const Float4 x { fromBits (b), fromBits (b + 13), fromBits (b + 29), fromBits (b + 47) };
            const Int4 settled = settledInFour (x);
            for (int l = 0; l < 4; ++l)
                typicalAsked += settled[l] == 0 ? 1 : 0;
            typical += 4;
        }

        std::printf ("checked %llu values: the floats below %g with either sign %s; %llu differ from cosf\n",
                     (unsigned long long) all.checked, (double) kelvarine::cosine::largestReduced,
                     withWidest ? "in 4 and 8 lanes and with 512-bit doubles" : "in 4 and 8 lanes", (unsigned long long) all.differences);
        std::printf ("lanes that asked the library: %.3f %% of all, %.3f %% of those from 1 to 64\n",
                     100.0 * (double) all.askedLibrary / (double) all.checked, 100.0 * (double) typicalAsked / (double) typical);
        std::printf ("the eight-lane form computes in double precision: %s\n",
                     kelvarine::cosine::doubleFormInUse ? "yes" : "no, this C library's cosf differs from the one measured");
        if (all.differences > 0)
            std::printf ("first: %.9g (bits 0x%08x)\n", (double) fromBits (all.firstDifference), all.firstDifference);
        return all.differences == 0 ? 0 : 1;
    }

    // Where cosf rounds otherwise than the exact value (cosl's), its own value lay beyond
    // the halfway point: at least that far from the exact value, on that side. Those
    // distances, relative to the value, outline the library's error as a function of the
    // reduced argument r. Where |r| is below pi/4 the library takes its sine branch, whose
    // error is a smooth curve: fitted by a polynomial in r^2 through the outline's extremes,
    // with a spread around it that covers every distance seen. Elsewhere (its cosine
    // branch), and for tiny |r| where its reduction's rounding shows, only a spread.
    struct Mismatch
    {
        double r, beyond;   // |r|, and the distance beyond the halfway point (+ away from zero)
        float x;
    };

    std::vector<Mismatch> mismatches (int threads)
    {
        std::vector<std::vector<Mismatch>> found ((size_t) threads);
        inParallel (bitsOf (kelvarine::cosine::largestReduced), threads, [&] (uint32_t from, uint32_t to, int t) {
            for (uint32_t b = from; b < to; ++b)
            {
                const float x = fromBits (b);
                const float library = std::cos (x);
                const long double exact = cosl ((long double) x);
                const float nearest = (float) exact;
                if (library == nearest)
                    continue;

                Double4 r;
                kelvarine::cosine::reducedCosine<Double4, Long4> (Double4 {} + (double) x, r);
                const long double halfway = ((long double) library + (long double) nearest) / 2;
                found[(size_t) t].push_back ({ std::abs (r[0]), (double) ((halfway - exact) / exact), x });
            }
        });
        std::vector<Mismatch> all;
        for (auto& f : found)
            all.insert (all.end(), f.begin(), f.end());
        return all;
    }

    constexpr int fitTerms = 5;

    double fitted (const double* c, double r)
    {
        const double z = r * r;
        double v = 0;
        for (int i = fitTerms; --i >= 0;)
            v = v * z + c[i];
        return v;
    }

    int measure (int threads)
    {
        using namespace kelvarine::cosine;
        const auto all = mismatches (threads);

        // The outline: in each of many slices of r in the sine branch, the farthest distance.
        constexpr int slices = 2048;
        std::vector<double> farthest (slices, 0.0);
        for (const auto& m : all)
            if (m.r >= tinyReducedBelow && m.r < sineBranchBelow)
            {
                auto& f = farthest[(size_t) std::min (slices - 1, (int) (m.r / sineBranchBelow * slices))];
                if (std::abs (m.beyond) > std::abs (f))
                    f = m.beyond;
            }

        // Least squares through the outline, in r^2.
        long double normal[fitTerms][fitTerms + 1] {};
        for (int s = 0; s < slices; ++s)
        {
            if (farthest[(size_t) s] == 0)
                continue;
            const long double z = std::pow ((s + 0.5L) / slices * sineBranchBelow, 2);
            long double powers[fitTerms];
            powers[0] = 1;
            for (int i = 1; i < fitTerms; ++i)
                powers[i] = powers[i - 1] * z;
            for (int i = 0; i < fitTerms; ++i)
            {
                for (int j = 0; j < fitTerms; ++j)
                    normal[i][j] += powers[i] * powers[j];
                normal[i][fitTerms] += powers[i] * farthest[(size_t) s];
            }
        }
        for (int i = 0; i < fitTerms; ++i)
            for (int k = i + 1; k < fitTerms; ++k)
            {
                const long double f = normal[k][i] / normal[i][i];
                for (int j = i; j <= fitTerms; ++j)
                    normal[k][j] -= f * normal[i][j];
            }
        double curve[fitTerms];
        for (int i = fitTerms; --i >= 0;)
        {
            long double v = normal[i][fitTerms];
            for (int j = i + 1; j < fitTerms; ++j)
                v -= normal[i][j] * curve[j];
            curve[i] = (double) (v / normal[i][i]);
        }

        // The spreads: what covers every distance seen (the library's value lies at least that
        // far out), and in the sine branch the outline's own distance from the curve; a half
        // more for safety, and 2^-36 for the vector form's own error.
        double sineSpread = 0, tinySpread = 0, cosineSpread = 0;
        for (const auto& m : all)
        {
            if (m.r >= sineBranchBelow)
                cosineSpread = std::max (cosineSpread, std::abs (m.beyond));
            else
            {
                const double off = m.beyond > 0 ? m.beyond - fitted (curve, m.r) : fitted (curve, m.r) - m.beyond;
                (m.r < tinyReducedBelow ? tinySpread : sineSpread) = std::max (m.r < tinyReducedBelow ? tinySpread : sineSpread, off);
            }
        }
        for (int s = 0; s < slices; ++s)
            if (farthest[(size_t) s] != 0)
                sineSpread = std::max (sineSpread, std::abs (farthest[(size_t) s] - fitted (curve, (s + 0.5) / slices * sineBranchBelow)));
        auto safe = [] (double spread) { return spread * 1.5 + 0x1p-36; };

        // Arguments where cosf rounds otherwise than the exact value, 64 spread over all of
        // them: where a C library's cosf differs from the one measured, some of these show it.
        std::vector<float> probes;
        {
            auto byArgument = all;
            std::sort (byArgument.begin(), byArgument.end(), [] (const Mismatch& a, const Mismatch& b) { return a.x < b.x; });
            for (size_t i = 0; i < 64 && ! byArgument.empty(); ++i)
                probes.push_back (byArgument[i * byArgument.size() / 64].x);
        }

        std::printf ("#pragma once\n\n"
                     "// Written by velloro-cosine-check --measure: where the library's cosf lies before it\n"
                     "// rounds, relative to the exact cosine, as a function of the reduced argument r of the\n"
                     "// oscillator's vector cosine: in the library's sine branch (|r| below pi/4) a curve in\n"
                     "// r^2 and a spread around it, elsewhere a spread around the exact value.\n"
                     "namespace kelvarine::cosine\n{\n");
        std::printf ("    inline constexpr double librarySineCurve[%d] = {", fitTerms);
        for (int i = 0; i < fitTerms; ++i)
            std::printf (" %.17g%s", curve[i], i + 1 < fitTerms ? "," : " };\n");
        std::printf ("    inline constexpr double librarySineSpread = %.3e;\n", safe (sineSpread));
        std::printf ("    inline constexpr double libraryTinySpread = %.3e;\n", safe (tinySpread));
        std::printf ("    inline constexpr double libraryCosineSpread = %.3e;\n", safe (cosineSpread));
        std::printf ("\n    // Where the measured cosf rounds otherwise than the exact cosine.\n");
        std::printf ("    inline constexpr float libraryRoundsOtherwiseAt[%d] = {\n", (int) probes.size());
        for (size_t i = 0; i < probes.size(); ++i)
            std::printf ("%s%af,%s", i % 4 == 0 ? "        " : " ", (double) probes[i], i % 4 == 3 || i + 1 == probes.size() ? "\n" : "");
        std::printf ("    };\n");
        std::printf ("}\n");
        return 0;
    }
}

int main (int argc, char** argv)
{
    int threads = (int) std::max (1u, std::thread::hardware_concurrency());
    bool measuring = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--measure") == 0)
            measuring = true;
        else
        {
            std::fprintf (stderr, "velloro-cosine-check: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    return measuring ? measure (threads) : check (threads);
}
