/*
 * Gathers a source's short reads into one buffer, stopping early at a read that gives nothing.
 */
#include "ByteStreams.h"

bool ReadFull(ByteSource& source, unsigned char* to, size_t want, size_t& got, CStringA& reason) {
    got = 0;
    while (got < want) {
        size_t piece = 0;
        if (!source.Read(to + got, want - got, piece, reason)) return false;
        if (piece == 0) break;
        got += piece;
    }
    return true;
}
