#pragma once
// The web bundles of engines 3.5-4.x ("UnityWeb", "UnityRaw") behind the
// container interface: BundleContainer's header and directory, BundleBody's
// LZMA, BundleWriter's layout.
#include "BundleContainer.h"
#include "InnerFileContainer.h"

class WebContainer : public InnerFileContainer {
public:
    bool Decode(CFile& bundle, CFile& body, std::vector<BundleEntry>& entries, CStringA& reason) override;
    bool ReadHeader(CFile& bundle, CStringA& reason) override;
    bool ReadInnerNames(CFile& bundle, std::vector<CStringA>& names, CStringA& reason) override;
    CStringA Identity() const override;
    bool LayOut(const std::vector<BundleEntry>& decoded, std::vector<BundleEntry>& rebuilt, CStringA& reason) override;
    bool Write(CFile& original, const std::vector<BundleEntry>& rebuilt, BundleInnerFiles& files, CFile& out,
               const CStringA& scratchPath, CStringA& reason) override;

private:
    BundleHeader m_header;
};
