#include "LargeAssetPlan.h"

#include "SerializedFileBuilder.h"

#include <cstring>

namespace {
const uint64_t kTwoGiB = uint64_t(1) << 31;
// Not a multiple of 8, so the padding after each filler is written too.
const uint32_t kLargestFiller = (256u << 20) - 5;
const int32_t kTextAsset = 49, kTexture = 28, kAudioClip = 83;
const int32_t kDxt1 = 10, kDxt5 = 12;  // stored as in DDS files: no channel reorder
const size_t kPatternSize = size_t(1) << 20;
const uint32_t kStampEvery = 4096;

uint64_t RoundUp8(uint64_t value) { return (value + 7) / 8 * 8; }

Bytes Pattern(size_t n, uint32_t seed) {
    Bytes out(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = uint8_t(x);
    }
    return out;
}

std::string Text(const char* line, int repeats) {
    std::string out;
    for (int i = 0; i < repeats; ++i) out += line;
    return out;
}

// DXT blocks: 8 bytes (DXT1) or 16 (DXT5) per 4x4 pixels.
uint32_t DxtSize(int32_t format, uint32_t width, uint32_t height) {
    return (width / 4) * (height / 4) * (format == kDxt1 ? 8 : 16);
}

class PlanWriter {
public:
    explicit PlanWriter(LargeAssetPlan& plan) : m_plan(plan) {}
    uint64_t End() const { return m_end; }

    void Add(PlannedObject object) {
        m_end = RoundUp8(m_end + object.size);
        m_plan.objects.push_back(object);
    }
    void AddText(const std::string& name, const std::string& text, const std::string& newText) {
        PlannedObject o = Stored(kTextAsset, TextAssetData(name, text));
        if (!newText.empty()) {
            Replace(o, name + ".xml", Bytes(newText.begin(), newText.end()));
            o.rebuilt = TextAssetData(name, newText);
        }
        Add(o);
    }
    // A texture of size x size, replaced by one of twice the width and height.
    void AddTexture(const std::string& name, int32_t format, uint32_t size, bool replaced) {
        uint32_t index = uint32_t(m_plan.objects.size());
        PlannedObject o = Stored(kTexture, TextureData(name, size, size, format, Pattern(DxtSize(format, size, size), index)));
        if (replaced) {
            Bytes pixels = Pattern(DxtSize(format, 2 * size, 2 * size), index + 100);
            Replace(o, name + ".dds", DdsFile(2 * size, 2 * size, pixels));
            o.rebuilt = TextureData(name, 2 * size, 2 * size, format, pixels);
        }
        Add(o);
    }
    // Fillers until the data reaches at least until.
    void FillTo(uint64_t until) {
        while (m_end < until) {
            uint64_t want = until - m_end;
            PlannedObject o;
            o.typeId = kAudioClip;
            o.size = uint32_t(want < kLargestFiller ? want : kLargestFiller);
            Add(o);
        }
    }

private:
    PlannedObject Stored(int32_t typeId, const Bytes& bytes) const {
        PlannedObject o;
        o.typeId = typeId;
        o.stored = bytes;
        o.size = uint32_t(bytes.size());
        return o;
    }
    void Replace(PlannedObject& o, const std::string& nameAndEnding, const Bytes& file) const {
        o.replacementName = std::to_string(m_plan.objects.size()) + "_" + nameAndEnding;
        o.replacementFile = file;
    }

    LargeAssetPlan& m_plan;
    uint64_t m_end = 0;
};
}  // namespace

LargeAssetPlan PlanLargeAsset(uint64_t sizeBytes) {
    LargeAssetPlan plan;
    PlanWriter writer(plan);
    // The new texts differ in length from the stored ones by amounts that are
    // not multiples of 8: every object after them lands somewhere new.
    writer.AddText("opening", Text("The tide is low.\n", 3), Text("潮水退了。\n", 5) + "!");
    writer.AddTexture("Splash", kDxt1, 32, true);
    // Beyond 2 GiB where the file reaches that far, else two thirds in.
    uint64_t late = sizeBytes > kTwoGiB + (64u << 20) ? kTwoGiB + (8u << 20) : sizeBytes / 3 * 2;
    writer.FillTo(late);
    writer.AddText("common", Text("Harbour, market, lighthouse.\n", 40), Text("港口，集市，灯塔。\n", 31));
    writer.AddTexture("InGamePopup", kDxt5, 64, true);
    writer.FillTo(sizeBytes - 4096);
    // Named and of a replaced class, but without a file: copied as stored.
    writer.AddText("credits", Text("Thanks for playing.\n", 7), "");
    PlannedObject last;
    last.typeId = kAudioClip;
    last.size = 37;
    writer.Add(last);
    return plan;
}

void FillerBytes(uint32_t index, uint64_t offset, unsigned char* out, size_t n) {
    static const Bytes pattern = Pattern(kPatternSize, 7);
    for (size_t done = 0; done < n;) {
        uint64_t at = offset + done;
        size_t inPattern = size_t(at % kPatternSize);
        size_t piece = n - done < kPatternSize - inPattern ? n - done : kPatternSize - inPattern;
        std::memcpy(out + done, pattern.data() + inPattern, piece);
        done += piece;
    }
    // Each 4 KiB of an object begins with its object and place.
    for (uint64_t stamp = (offset + kStampEvery - 1) / kStampEvery * kStampEvery; stamp < offset + n; stamp += kStampEvery) {
        uint64_t mark = (uint64_t(index + 1) << 40) ^ (stamp / kStampEvery);
        for (int b = 0; b < 8 && stamp + b < offset + n; ++b) out[stamp - offset + b] = uint8_t(mark >> (8 * b));
    }
}
