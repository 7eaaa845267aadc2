#pragma once
// A bundle as the export, the check and the rebuild see it, whichever family
// wrote it: a container of named inner files, decoded into a scratch file
// beside it (the body), and written again around rebuilt inner files in its
// own form. Each family (the web bundles of 3.5-4.x, UnityFS) has its reader
// and writer behind this one interface.
#include "ImageView.h"
#include "InnerFile.h"

#include "CFile.h"

#include <memory>
#include <vector>

class InnerFileContainer {
public:
    virtual ~InnerFileContainer() {}
    // Decodes the bundle into body, a file open for reading and writing, and
    // gives its inner files (offsets into body). False with the reason when
    // the bundle is damaged or a file cannot be read or written.
    virtual bool Decode(CFile& bundle, CFile& body, std::vector<BundleEntry>& entries, CStringA& reason) = 0;
    // Whether the header reads and its sizes agree with the file's: a cut or
    // half-written bundle does not.
    virtual bool ReadHeader(CFile& bundle, CStringA& reason) = 0;
    // The inner files' names from the directory alone, without decoding the
    // inner files (a web bundle's LZMA body is decoded only as far as its
    // directory): for finding which bundle of a folder holds a file. False
    // with the reason where the bundle does not read.
    virtual bool ReadInnerNames(CFile& bundle, std::vector<CStringA>& names, CStringA& reason) = 0;
    // What a rebuild keeps of the container and a newer bundle may change:
    // its kind and versions ("UnityFS 8, 5.x.x, 2021.3.44f1").
    virtual CStringA Identity() const = 0;
    // The rebuilt inner files' offsets, from their new sizes: decoded as
    // Decode gave them, rebuilt the same names in the same order.
    virtual bool LayOut(const std::vector<BundleEntry>& decoded, std::vector<BundleEntry>& rebuilt,
                        CStringA& reason) = 0;
    // The container written again to out around the rebuilt inner files;
    // original is the bundle Decode read. scratchPath: where a scratch file
    // beside out may go.
    virtual bool Write(CFile& original, const std::vector<BundleEntry>& rebuilt, BundleInnerFiles& files, CFile& out,
                       const CStringA& scratchPath, CStringA& reason) = 0;
};

// The family that the file's first bytes name, or none.
std::unique_ptr<InnerFileContainer> ContainerFor(const ImageView& start);
// The same from the file itself.
std::unique_ptr<InnerFileContainer> ContainerFor(CFile& file);

// Whether the file is to be read as a bundle: it starts with the signature
// of a bundle of either family and is not a serialized file the asset-file reader accepts (a
// serialized file may start with any bytes; a bundle never reads as one of
// its own size, as its header's sizes lie far past its end).
bool IsBundleFile(CFile& file);
