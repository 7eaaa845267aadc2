// The progress bar is sent the extraction's positions that it shows: one per
// pixel for a patch of many entries, every one for a small patch, and the
// bar never left behind the position it should show.
#include "BarMoves.h"

#include <gtest/gtest.h>

namespace {
TEST(BarMovesTest, SendsOnePositionPerPixelAndNeverLagsBehind) {
    struct Case {
        const char* what;
        int entries;
        int pixels;  // the bar's width
        int sent;    // positions sent for entries 1 to entries
    } cases[] = {
        // 5,000 entries and 100 repack steps over 300 pixels: entry 5,000 fills pixel 294.
        {"many entries", 5000, 300, 294},
        {"fewer entries than pixels", 10, 300, 10},
        {"one entry", 1, 300, 1},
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
            long long range = c.entries + kRepackSteps;
            EXPECT_EQ(lastSent * c.pixels / range, static_cast<long long>(c.entries) * c.pixels / range);
        }
    }
}
}  // namespace
