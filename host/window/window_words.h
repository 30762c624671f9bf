// The words the window itself takes, after the program's name: "--open EXPRESSION" and "--in CODE".
#pragma once

#include "host/run_host.h"

#include <string>
#include <vector>

namespace cambrel::host {

// Fills `options`; anything else is refused with a one-line message (false). The expression is kept
// to the expression alphabet and the code to three capitals, so that nothing else reaches the page.
bool readWindowWords(const std::vector<std::string>& words, HostOptions& options, std::string& message);

}  // namespace cambrel::host
