// The constructor forms an object stream uses for values that are not plain data: NumPy
// arrays, element types and scalars, and Python 3 byte strings. The reader recognises them by
// their structure; the writer emits them in the layout that NumPy loads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/value.h"
#include "support/utf8.h"

namespace hyx::osforms {

// Deepest nesting of containers the reader accepts and the writer produces.
inline constexpr std::size_t kMaxDepth = 500;

inline constexpr const char* kArrayModule = "numpy.core.multiarray";
inline constexpr const char* kArrayRebuild = "_reconstruct";
inline constexpr const char* kScalarRebuild = "scalar";
inline constexpr const char* kNumpyModule = "numpy";
inline constexpr const char* kArrayClass = "ndarray";
inline constexpr const char* kTypeClass = "dtype";

// The element type of a `dtype` object (type code and byte order), when the object is one
// whose elements NumericData can hold.
struct ElementType {
    std::string typeCode;
    char byteOrder = '<';
};
std::optional<ElementType> elementType(const Value& v);

// The value a call stands for when it is one of the recognised forms (NumPy scalar,
// `_codecs.encode(text, "latin1")`, an empty `bytes()`); nullptr otherwise.
ValuePtr recogniseCall(const ValuePtr& callable, const ValuePtr& args);

// The NumPy array an object with its build state stands for; nullptr when it is not one.
ValuePtr recogniseArray(const Value& object);

// The code point at byte i of a UTF-8 text, advancing i past it. A byte that does not start
// a valid sequence stands for itself (as in Latin-1), so no text is ever refused.
char32_t nextCodePoint(std::string_view utf8, std::size_t& i);
// The same for a wide text's own form, which also holds lone UTF-16 surrogate halves
// (U+D800 to U+DFFF) in their three-byte form: the reader keeps them that way so that a
// text written back is the text read.
char32_t nextWideCodePoint(std::string_view text, std::size_t& i);
using hyx::appendUtf8;

}  // namespace hyx::osforms
