#pragma once
// A name turned into a short fixed text, for lock names that become file or object
// names: no outside text reaches a path, and the same name gives the same text in every
// run and build (which std::hash does not promise).
#include <string>

namespace kestrix {

// FNV-1a (64 bits) of the name's bytes as 16 lower-case hexadecimal digits.
std::string NameHashText(const std::string& name);

}  // namespace kestrix
