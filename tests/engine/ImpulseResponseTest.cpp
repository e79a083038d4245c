#include <gtest/gtest.h>

#include <DspData.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The embedded cabinet response must have exactly the form the amplifier relies on.
namespace
{
    struct Wav
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*> (DspData::guitar_amp_stereo_wav);
        int size = DspData::guitar_amp_stereo_wavSize;

        std::string tag (int at) const { return std::string (reinterpret_cast<const char*> (bytes + at), 4); }
        // The top byte is made unsigned before its shift, because a byte of 128 or more moved up
        // 24 places does not fit a signed int.
        std::uint32_t u32 (int at) const { return (std::uint32_t) (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (std::uint32_t) bytes[at + 3] << 24); }
        std::uint16_t u16 (int at) const { return (std::uint16_t) (bytes[at] | bytes[at + 1] << 8); }
        // Frames follow the 44-byte header at 4 bytes each, so frame 3 on the right is at 44 + 12
        // + 2 = 58; the signed cast restores negative samples.
        int sample (int frame, int channel) const { return (std::int16_t) u16 (44 + frame * 4 + channel * 2); }
    };

    constexpr int frames = 16492;
}

TEST (ImpulseResponse, IsARiffFileWithOnlyFormatAndDataChunks)
{
    const Wav w;
    ASSERT_EQ (w.size, 66012);
    EXPECT_EQ (w.tag (0), "RIFF");
    EXPECT_EQ (w.u32 (4), 66004u);
    EXPECT_EQ (w.tag (8), "WAVE");
    EXPECT_EQ (w.tag (12), "fmt ");
    EXPECT_EQ (w.u32 (16), 16u);
    EXPECT_EQ (w.u16 (20), 1);       // PCM
    EXPECT_EQ (w.u16 (22), 2);       // stereo
    EXPECT_EQ (w.u32 (24), 44100u);
    EXPECT_EQ (w.u32 (28), 44100u * 4);
    EXPECT_EQ (w.u16 (32), 4);
    EXPECT_EQ (w.u16 (34), 16);
    EXPECT_EQ (w.tag (36), "data");
    EXPECT_EQ (w.u32 (40), (std::uint32_t) frames * 4);
    EXPECT_EQ (44 + frames * 4, w.size);   // nothing after the data chunk
}

TEST (ImpulseResponse, LeftChannelShape)
{
    const Wav w;
    std::vector<double> left (frames);
    for (int i = 0; i < frames; ++i)
        left[(size_t) i] = w.sample (i, 0);

    EXPECT_EQ (left[0], 0.0);
    EXPECT_NE (left[1], 0.0);
    EXPECT_EQ (left[3], 32767.0);
    for (int i = 0; i < frames; ++i)
    {
        if (i != 3)
        {
            ASSERT_LT (std::abs (left[(size_t) i]), 32767.0) << i;
        }
    }

    double total = 0.0;
    for (double s : left)
        total += s * s;
    double first1692 = 0.0;
    for (int i = 0; i < 1692; ++i)
        first1692 += left[(size_t) i] * left[(size_t) i];
    const double first1693 = first1692 + left[1692] * left[1692];
    EXPECT_LT (first1692, 0.99 * total);
    EXPECT_GE (first1693, 0.99 * total);

    EXPECT_NE (left[14553], 0.0);
    for (int i = 14554; i < frames; ++i)
        ASSERT_EQ (left[(size_t) i], 0.0) << i;
}

TEST (ImpulseResponse, RightChannelIsTheLeftDelayedBy348Frames)
{
    const Wav w;
    for (int i = 0; i < 348; ++i)
        ASSERT_EQ (w.sample (i, 1), 0) << i;
    // The left ends at frame 14553, so its delayed copy ends at 14901 and fits uncut.
    for (int i = 348; i < frames; ++i)
        ASSERT_EQ (w.sample (i, 1), w.sample (i - 348, 0)) << i;
}
