// Puts a name list in the name order (nameOrderLess) fast enough for millions of names.
#pragma once

#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"

// The indices of the names in the name order (nameOrderLess): folded as sequence prefixes
// fold, the shorter first where one is the beginning of the other, names equal under that by
// their raw bytes. Its indices are 32 bits: at most mostNames names (analysis.h).
NameOrder nameOrder(const NameList& names, PrefixFolding folding);

