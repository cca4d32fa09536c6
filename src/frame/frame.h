// Everything an effect file needs from the frame.
#pragma once

#include "frame/checks.h"
#include "frame/constants.h"
#include "frame/color.h"
#include "frame/guards.h"
#include "frame/rect.h"
#include "frame/rowdriver.h"
#include "fx/fx.h"
#include "platform/gdi.h"
