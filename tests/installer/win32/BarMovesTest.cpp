// The progress bar is sent the extraction's positions that move it: one per
// pixel or per percent, whichever is coarser, for a patch of many entries,
// nearly every one for a small patch, and the bar never left a step behind.
#include "BarMoves.h"

#include <gtest/gtest.h>

namespace {
TEST(BarMovesTest, SendsOnePositionPerStepAndNeverLagsBehind) {
    struct Case {
        const char* what;
        int entries;
        int pixels;  // the bar's width
        int sent;    // positions sent for entries 1 to entries
    } cases[] = {
        // 5,000 entries and 100 repack steps over 100 steps of 3 pixels: entry 5,000 fills step 98.
        {"many entries, a wide bar", 5000, 300, 98},
        {"many entries, a narrow bar", 5000, 60, 58},
        // The first entry fills no step of 110 positions over 100: entries 2 to 10 fill one each.
        {"fewer entries than steps", 10, 300, 9},
        {"a bar of no known width", 50, 0, 50},
    };
    const int kRepackSteps = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarMoves moves;
        moves.Start(c.entries + kRepackSteps, c.pixels);
        int sent = 0, lastSent = 0;
        for (int position = 1; position <= c.entries; ++position) {
            if (!moves.Shows(position)) continue;
            ++sent;
            lastSent = position;
        }
        EXPECT_EQ(sent, c.sent);
        // The bar, at the last position sent, fills what the last entry's position fills.
        if (c.pixels > 0) {
            long long range = c.entries + kRepackSteps, steps = c.pixels < 100 ? c.pixels : 100;
            EXPECT_EQ(lastSent * steps / range, static_cast<long long>(c.entries) * steps / range);
        }
    }
}
}  // namespace
