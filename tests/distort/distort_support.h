// The distortion (and blur) tests reach the shared effect checks under
// their family's name.
#pragma once

#include "support/effect_checks.h"

namespace distorttest {

using fxtest::ArgCase;
using fxtest::Call;
using fxtest::CallOn;
using fxtest::Changed;
using fxtest::ExpectBitmapChecksFirst;
using fxtest::ExpectBitmapChecksInOrder;
using fxtest::ExpectCodes;
using fxtest::ExpectDepthsAgree;
using fxtest::ExpectFreshMemoryIgnored;
using fxtest::ExpectRegionAndFourthSampleKept;
using fxtest::ExpectViewIgnored;
using fxtest::kDepthPairs;
using fxtest::Ramp;
using fxtest::Subject;

} // namespace distorttest
