/*
 * Checks how GradientBands splits a height into 256 bands of falling blue that join without gaps,
 * including heights with fewer rows than bands.
 */
#include "uninstall/gradient.h"

#include <gtest/gtest.h>

namespace {

TEST(GradientBands, RunFromBlueAtTheTopToBlackAtTheBottomWithoutGaps)
{
    for (const int nHeight : {768, 1080, 256, 100, 1}) {
        const std::vector<GradientBand> bands = GradientBands(nHeight);
        ASSERT_EQ(256u, bands.size());
        EXPECT_EQ(0, bands.front().top) << nHeight;
        EXPECT_EQ(nHeight, bands.back().bottom) << nHeight;
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(255 - static_cast<int>(i), bands[i].blue);
            // A height of 100 has fewer rows than bands, so some bands are empty, with top equal
            // to bottom.
            EXPECT_LE(bands[i].top, bands[i].bottom);
            if (i + 1 < bands.size()) {
                EXPECT_EQ(bands[i].bottom, bands[i + 1].top) << nHeight << " band " << i;
            }
        }
    }
}

TEST(GradientBands, EdgesAreRoundedDown)
{
    // 1080 / 256 = 4.21875 rows a band.
    const std::vector<GradientBand> bands = GradientBands(1080);
    EXPECT_EQ(4, bands[0].bottom);
    EXPECT_EQ(8, bands[1].bottom);
    EXPECT_EQ(12, bands[2].bottom);
    EXPECT_EQ(16, bands[3].bottom);
    // 5 × 4.21875 = 21.09, so the fifth band ends at 21 and is five rows high where the first four
    // have four.
    EXPECT_EQ(21, bands[4].bottom);
}

} // namespace
