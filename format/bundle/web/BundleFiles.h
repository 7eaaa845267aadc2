#pragma once
// A web bundle on disk opened for reading: its header read, its body decoded
// in pieces into a scratch file, its directory read from there (or from the
// body's start alone).
#include "BundleBody.h"

#include "CFile.h"

// Decodes the bundle into body, a file open for reading and writing, then
// reads the directory back from it. False with the reason when the bundle is
// damaged or a file cannot be read or written.
bool DecodeBundleFile(CFile& bundle, CFile& body, BundleHeader& header, std::vector<BundleEntry>& entries,
                      CStringA& reason);

// The header and the directory alone, the body decoded only as far as the
// directory reaches: for finding which bundle holds an inner file.
bool ReadBundleDirectoryAlone(CFile& bundle, BundleHeader& header, std::vector<BundleEntry>& entries,
                              CStringA& reason);
