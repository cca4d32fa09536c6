// Running a catalog case on a test bitmap.
#pragma once

#include <gtest/gtest.h>

#include "catalog/catalog.h"

namespace fxtest {

// Binds the case for the bitmap's size; a case that does not bind fails the
// test. Binding makes the bitmaps of bitmap arguments, so a test that
// injects faults or counts blocks binds before it arms or starts counting.
inline bool BindCaseFor(const fx::catalog::Effect &effect, const fx::catalog::Case &c, const BitmapRecord *bitmap,
                        fx::catalog::Values *values) {
    std::string error;
    if (!fx::catalog::BindCase(effect, c, bitmap->width, bitmap->height, values, &error)) {
        ADD_FAILURE() << effect.name << "/" << c.name << ": " << error;
        return false;
    }
    return true;
}

// Binds the case for the bitmap's size and calls the export.
inline int InvokeCase(const fx::catalog::Effect &effect, const fx::catalog::Case &c, BitmapRecord *bitmap) {
    fx::catalog::Values values;
    if (!BindCaseFor(effect, c, bitmap, &values)) return 0;
    return effect.invoke(bitmap, values);
}

} // namespace fxtest
