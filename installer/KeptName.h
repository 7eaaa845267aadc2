#pragma once
// The one rule by which the installer names what it keeps beside a file: the
// file's own name with one of the installer's suffixes (KeptNames.h), the
// first of a row bare and the ones after it numbered from 2 ("x.qimbal-kept",
// "x.qimbal-kept2", ...). Each way of putting something back (the originals
// the extraction sets aside, the folders set aside, the second names of the
// repacker's backups) keeps its own suffix, so that none can take another's
// name for its own.
#include "CString.h"

CStringW KeptName(const CStringW& path, const char* suffix, int number = 1);
