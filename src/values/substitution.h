#pragma once
// Variables and array elements in a parameter: numbers and strings replaced from left to
// right (a string value is scanned again, so a value holding "$x" expands too), then
// array elements from right to left.
#include <string>

#include "engine/runner.h"

namespace kestrix {

// Bounds of one parameter's variable substitution: an expansion that keeps growing (a
// value holding its own name and more) fails the line after this many replacements by
// values that are scanned again, or when the text would grow beyond this length, instead
// of running until the script is stopped. The line fails rather than going on with a
// half-substituted text, which would put other text in place of the data.
inline constexpr int kMaxReplacements = 1000;
inline constexpr size_t kMaxSubstitutedLength = 1 << 20;

void SubstituteVariables(TScanThread& runner, std::string& text);
void SubstituteArrayElements(TScanThread& runner, std::string& text);

// The runner whose variables "name.ref" reaches; fails the line when the reference names
// no script with a runner.
TScanThread& ReferencedRunner(TScanThread& runner, const std::string& reference);

}  // namespace kestrix
