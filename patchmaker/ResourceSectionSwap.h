#pragma once
// Puts a new resource section into a program in place of its old one. The
// section keeps its place and name; what follows it (the base relocations and
// the debugging data a linker puts last) moves by the change in size, and so
// do the headers' pointers to it. No byte of code or of any other section
// changes; the image size, the initialized-data size, the resource table's
// directory entry and the header checksum are brought up to date.
#include "PeImage.h"
#include "ResourceTree.h"

#include <string>

// False and the reason when the image's layout would not survive the move: a
// section after the resources that the program may use while it runs, a
// table of the program in or after the resource section other than the base
// relocations, or a signature over the file.
bool SwapResourceSection(PeImage& image, const ResourceNode& resources, std::string& error);
