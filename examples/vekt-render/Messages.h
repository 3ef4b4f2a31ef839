#pragma once
// How vekt-render prints what a document says.

#include <string>

namespace vekt {

// aMsg cut to a few hundred bytes (at a character boundary) with a note of
// what was left out: messages may quote the document, and a quoted data IRI
// can be megabytes long.
std::string ShortenedMessage(const std::string& aMsg);

}  // namespace vekt
