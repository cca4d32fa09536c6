// Names and meanings of result codes, for the tool's messages.
#pragma once

#include <string>

namespace fxcli {

// "RC_VALUE_OUT_OF_RANGE (-11): an argument is outside the range the effect accepts"
std::string DescribeResult(int code);

} // namespace fxcli
