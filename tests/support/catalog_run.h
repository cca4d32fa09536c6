// Running a catalog case on a test bitmap.
#pragma once

#include <gtest/gtest.h>

#include "catalog/catalog.h"

namespace fxtest {

// Binds the case for the bitmap's size and calls the export; a case that
// does not bind fails the test.
inline int InvokeCase(const fx::catalog::Effect &effect, const fx::catalog::Case &c, BitmapRecord *bitmap) {
    fx::catalog::Values values;
    std::string error;
    if (!fx::catalog::BindCase(effect, c, bitmap->width, bitmap->height, &values, &error)) {
        ADD_FAILURE() << effect.name << "/" << c.name << ": " << error;
        return 0;
    }
    return effect.invoke(bitmap, values);
}

} // namespace fxtest
