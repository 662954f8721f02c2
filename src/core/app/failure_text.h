// What an error or warning box says. Most failures carry the program's own sentences, but the
// readers of files and of instrument answers also say what they found in technical terms: a
// key of the file ("its 'dtype' entry is missing"), a record's raw line, a value's kind, the
// answer the instrument gave. The desktop's boxes show such a line as a sentence a lab user
// understands; the technical text goes to the run log.
#pragma once

#include <string>

namespace hyx::app {

// `message` with each technical line (after an intro such as "The following error has
// occurred: ") replaced by its sentence; the program's own sentences stay as they are.
std::string userFailureText(const std::string& message);

}  // namespace hyx::app
