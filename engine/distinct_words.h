// DistinctWords: the distinct lines (byte for byte) of a text, each kept once,
// in order of first appearance.
//
// Feeding these instead of every line to a sorted word-list build gives the
// same list: the first line of each case-insensitive class in the text is
// also the first of its class among them. So a run keeps only this much of
// a text once it is split, and texts split apart (in chunks, on other cores,
// on other machines) join by adding each later set in text order.
#pragma once

#include "engine/line_set.h"

namespace zerkalon {

using DistinctWords = LineSet<ByteEquality>;

}  // namespace zerkalon
