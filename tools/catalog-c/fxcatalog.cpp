// libfxcatalog.so: the effect catalog behind a C interface, for hosts in
// other languages (the Python module loads it with ctypes). It binds
// arguments exactly as the command line does, so a call made through it
// and the same command line give the same pixels.
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "catalog/json.h"
#include "codes.h"

#define FXCAT_API extern "C" __attribute__((visibility("default")))

namespace {

void CopyMessage(const std::string &message, char *error, size_t size) {
    if (error == nullptr || size == 0) return;
    const size_t n = message.size() < size - 1 ? message.size() : size - 1;
    std::memcpy(error, message.data(), n);
    error[n] = '\0';
}

} // namespace

// The catalog as JSON, valid until the library is unloaded.
FXCAT_API const char *FxCatalogJson(void) {
    static const std::string json = fx::catalog::CatalogJson();
    return json.c_str();
}

// Runs an effect by catalog name on the bitmap: its defaults, then the
// settings ("name=value name=value ..." in the command line's syntax; a
// centre resolves against the bitmap's size). The effect's result code; 0
// when the effect is unknown or the settings do not bind (message in error).
FXCAT_API int FxCatalogRun(const char *effectName, BitmapRecord *bitmap, const char *settings, char *error,
                           size_t errorSize) {
    const fx::catalog::Effect *effect = effectName ? fx::catalog::Find(effectName) : nullptr;
    if (effect == nullptr) {
        CopyMessage(std::string("unknown effect '") + (effectName ? effectName : "") + "'", error, errorSize);
        return 0;
    }
    if (bitmap == nullptr) {
        CopyMessage("no bitmap", error, errorSize);
        return 0;
    }
    fx::catalog::Values values;
    std::string why;
    if (!fx::catalog::BindCase(*effect, effect->cases[0], bitmap->width, bitmap->height, &values, &why) ||
        !fx::catalog::ApplySettings(*effect, settings ? settings : "", bitmap->width, bitmap->height, &values,
                                    &why)) {
        CopyMessage(why, error, errorSize);
        return 0;
    }
    return effect->invoke(bitmap, values);
}

// "RC_BAD_PARAMETER (-13): an argument or flag combination ...", as the
// command line reports a result code; valid until the next call on the thread.
FXCAT_API const char *FxCatalogDescribeResult(int code) {
    thread_local std::string text;
    text = fxcli::DescribeResult(code);
    return text.c_str();
}

